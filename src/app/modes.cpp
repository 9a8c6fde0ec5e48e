// Tool modes. The mode is not held in a variable: it is the backgrounds of the four mode buttons
// and the eight palette buttons, which the handlers read back, and the run flag.

#include <QUrl>

#include "app/set.h"
#include "text/text_file.h"

namespace lcs {

namespace {
constexpr int kPaletteY[8] = {40, 95, 150, 205, 260, 315, 370, 425};
constexpr int kPaletteHiddenX = -100;

// Only web addresses are handed to the browser: the setting is a plain file in the data folder,
// and a file path or another scheme there would make the Web button open a local program or file.
bool is_web_address(const QString& a) {
  const QUrl url(a, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "https" || scheme == "http") && !url.host().isEmpty();
}
}  // namespace

void set::but(const std::array<QString, 8>& colours) {
  auto p = palette();
  for (int i = 0; i < 8; ++i) p[i]->set_background(colours[i]);
}

// Out of sight past the window's left edge; each button keeps its height (0 when it was never
// placed, which is where a new widget sits).
void set::hide_palette() {
  for (Button* b : palette()) b->move(kPaletteHiddenX, b->y());
}

void set::mode_reset(Button* m) {
  Nzikkou();
  for (Button* b : {but3, but4, but5, but6}) b->set_background(b == m ? kHighlight : kIdle);
  but6->set_label(text(8));
  model.zikkou1 = 0;
  hide_palette();
  for (Button* b : palette()) b->set_background(kIdle);
}

void set::syoukyo() { mode_reset(but4); }

void set::yazirusi() { mode_reset(but5); }

void set::seisaku() {
  Nzikkou();
  auto p = palette();
  for (int i = 0; i < 8; ++i) {
    p[i]->place_top_left(0, kPaletteY[i]);
    p[i]->show();
    p[i]->raise();
  }
  but3->set_background(kHighlight);
  for (Button* b : {but4, but5, but6}) b->set_background(kIdle);
  but6->set_label(text(8));
  model.zikkou1 = 0;
}

// The address is the first line of data/system/web.txt. A missing, empty or unusable setting
// gets an error box; the mode, the tool and the run state stay as they are in every case.
void set::web() {
  auto file = read_whole_file("data/system/web.txt");
  QString address;
  if (file) {
    auto lines = split_lines(*file);
    address = QString::fromStdString(lines.empty() ? std::string() : lines.front()).trimmed();
  }
  if (address.isEmpty()) {
    dialogs().show_error(text(0),
                         "The address of the web page is not set. Write it as the first line of "
                         "data/system/web.txt.");
    return;
  }
  if (!is_web_address(address)) {
    dialogs().show_error(text(0),
                         "The address in data/system/web.txt is not a web address "
                         "(http:// or https://): " +
                             address);
    return;
  }
  if (!dialogs().open_url(address))
    dialogs().show_error(text(0), "The web page could not be opened: " + address);
}

}  // namespace lcs
