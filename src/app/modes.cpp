// Tool modes. The mode is not held in a variable: it is the backgrounds of the four mode buttons
// and the eight palette buttons, which the handlers read back, and the run flag.

#include "app/set.h"
#include "text/text_file.h"

namespace lcs {

namespace {
constexpr int kPaletteY[8] = {40, 95, 150, 205, 260, 315, 370, 425};
}  // namespace

void set::but(const std::array<QString, 8>& colours) {
  auto p = palette();
  for (int i = 0; i < 8; ++i) p[i]->set_background(colours[i]);
}

void set::hide_palette() {
  for (Button* b : palette()) b->move(-100, b->isVisible() ? b->y() : 0);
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

void set::web() {
  auto url = read_whole_file("data/system/web.txt");
  QString address = url ? QString::fromStdString(*url).trimmed() : QString();
  if (address.isEmpty()) {
    dialogs().show_error(text(0), "The address of the web page is not set. Write it into "
                                  "data/system/web.txt.");
    return;
  }
  if (!dialogs().open_url(address))
    dialogs().show_error(text(0), "The web page could not be opened: " + address);
}

}  // namespace lcs
