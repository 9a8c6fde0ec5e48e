// Tool modes. The mode is not held in a variable: it is the backgrounds of the four mode buttons
// and the eight palette buttons, which the handlers read back, and the run flag.

#include <QUrl>
#include <filesystem>
#include <optional>

#include "app/data_folder.h"
#include "app/data_paths.h"
#include "app/palette_layout.h"
#include "app/set.h"
#include "circuit/colours.h"
#include "platform/button.h"
#include "platform/dialogs.h"
#include "text/text_file.h"

namespace lcs {

namespace {
constexpr int kPaletteHiddenX = -100;

// The setting is a plain file in the data folder, so what it names is checked before anything
// is opened: a web address (http or https with a host), or a file inside the data folder, given
// as a path relative to the working directory or as a file: URL. Anything else (another scheme,
// a file elsewhere, a link out of the data folder) would make the Web button open a local program
// or file, and is refused.
// A file inside the data folder is opened in the language the program speaks when a page of that
// name stands in a folder named after the language beside it: data/guide/index.html in Deutsch is
// data/guide/Deutsch/index.html. Otherwise the file itself.
std::optional<QUrl> address_to_open(const QString& a, const std::string& language) {
  const QUrl url(a, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (scheme == "https" || scheme == "http")
    return url.isValid() && !url.host().isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
  std::filesystem::path file;
  if (scheme == "file") {
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    file = url.toLocalFile().toStdString();
  } else if (scheme.isEmpty()) {
    file = a.toStdString();
  } else {
    return std::nullopt;
  }
  std::error_code ec;
  const std::filesystem::path data = std::filesystem::canonical(kDataFolder, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path target = std::filesystem::canonical(file, ec);
  if (ec || !std::filesystem::is_regular_file(target, ec)) return std::nullopt;
  if (!is_inside(target, data)) return std::nullopt;
  std::filesystem::path shown = target;
  if (is_plain_language_name(language)) {
    const std::filesystem::path translated = std::filesystem::canonical(
        target.parent_path() / language / std::filesystem::path(file).filename(), ec);
    if (!ec && std::filesystem::is_regular_file(translated, ec) && is_inside(translated, data))
      shown = translated;
  }
  return QUrl::fromLocalFile(QString::fromStdString(shown.string()));
}
}  // namespace

bool is_highlighted(const Button* b) { return b && b->background() == kHighlight; }

bool is_idle(const Button* b) { return b && b->background() == kIdle; }

void set::but(const std::array<QString, kPaletteSlots>& colours) {
  auto p = palette();
  for (int i = 0; i < kPaletteSlots; ++i) p[i]->set_background(colours[i]);
}

// Out of sight past the window's left edge; each button keeps its height (0 when it was never
// placed, which is where a new widget sits). Out of sight, out of the keyboard's reach too.
void set::hide_palette() {
  for (Button* b : palette()) {
    b->move(kPaletteHiddenX, b->y());
    b->setFocusPolicy(Qt::NoFocus);
    if (b->hasFocus()) b->clearFocus();
  }
}

void set::mode_reset(Button* m) {
  Nzikkou();
  light_mode_button(m);
  but6->set_label(text(Text::RunStoppedLabel));
  model.zikkou1 = 0;
  hide_palette();
  for (Button* b : palette()) b->set_background(kIdle);
}

void set::light_mode_button(Button* m) {
  for (Button* b : {but3, but4, but5, but6}) b->set_background(b == m ? kHighlight : kIdle);
}

void set::syoukyo() { mode_reset(but4); }

void set::yazirusi() { mode_reset(but5); }

void set::seisaku() {
  Nzikkou();
  dress_palette();
  auto p = palette();
  for (int i = 0; i < kPaletteSlots; ++i) {
    p[i]->place_top_left(kPaletteX, palette_y(i));
    p[i]->setFocusPolicy(Qt::TabFocus);
    p[i]->show();
    p[i]->raise();
  }
  light_mode_button(but3);
  but6->set_label(text(Text::RunStoppedLabel));
  model.zikkou1 = 0;
}

// The address is the first line of data/system/web.txt; by default the user guide in the data
// folder, data/guide/index.html. A missing, empty or unusable setting
// gets an error box; the mode, the tool and the run state stay as they are in every case.
void set::web() {
  const QString web_file = QString::fromStdString(kWebPath.generic_string());
  auto file = read_whole_file(kWebPath);
  QString address;
  if (file) {
    auto lines = split_lines(*file);
    address = QString::fromStdString(lines.empty() ? std::string() : lines.front()).trimmed();
  }
  if (address.isEmpty()) {
    dialogs().show_error(
        text(Text::Error),
        "The address of the web page is not set. Write it as the first line of " + web_file + ".");
    return;
  }
  const std::optional<QUrl> url = address_to_open(address, shown_language_);
  if (!url) {
    dialogs().show_error(text(Text::Error), "The address in " + web_file +
                                                " is neither a web address (http:// or "
                                                "https://) nor a file inside the data folder: " +
                                                address);
    return;
  }
  if (!dialogs().open_url(url->toString()))
    dialogs().show_error(text(Text::Error), "The page could not be opened: " + address);
}

}  // namespace lcs
