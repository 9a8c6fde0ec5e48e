// Start-up: the main window, canvas, rails, bindings, text table, images, palette, toolbar and the
// first-run checks, in that order.

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QTranslator>

#include "app/commands.h"
#include "app/data_paths.h"
#include "app/recovery.h"
#include "app/set.h"
#include "circuit/colours.h"
#include "circuit/line_geometry.h"
#include "platform/button.h"
#include "platform/canvas_widget.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"
#include "text/text_file.h"
#include "text/text_table.h"

namespace lcs {

namespace {

constexpr int kCanvasWidth = 1400;
constexpr int kCanvasHeight = 760;
constexpr int kArrowSlot = 317 - 292;  // from the Arrow button's x to the Run button's

struct ImageFile {
  ImageOnDemand* image;
  std::filesystem::path path;
};

// The images' files are named A<name> in the symbol folder.
std::filesystem::path image_path(const std::string& name) { return kSymbolFolder / ("A" + name); }

// The images in the order they are read: the kinds' palette images, the line tool's, then the
// kinds' placed-gate images.
std::vector<ImageFile> image_files(set& s) {
  std::vector<ImageFile> files;
  for (const GateTraits& t : kGateTraits)
    files.push_back(
        {&s.palette_images[index_of(t.kind)], image_path(std::string(t.image) + ".png")});
  files.push_back({&s.imgg, image_path("line.png")});
  for (const GateTraits& t : kGateTraits)
    files.push_back(
        {&s.placed_images[index_of(t.kind)], image_path(std::string(t.image) + "_mini.png")});
  return files;
}

}  // namespace

set::set(Dialogs& dialogs)
    : dialogs_(dialogs), examples_folder_(std::filesystem::absolute(kExamplesFolder)) {
  // Temporaries that killed writes of a former run left in the folders the program writes.
  for (const std::filesystem::path& folder : {kStartPath.parent_path(), kRecoveryFolder})
    remove_stale_temporaries(folder);
  startup_ok_ = run_startup();
  if (!startup_ok_ && win) win->hide();
  if (startup_ok_) {
    install_shortcuts();
    name_buttons();
    install_close_guard();
    // After the first-run questions and before anything else: the work a run that did not end
    // normally left behind.
    recovery_ = std::make_unique<RecoveryKeeper>(*this, std::filesystem::absolute(kRecoveryFolder));
    recovery_->offer_left_over();
  }
}

QString set::text(Text entry) const { return table_text(softText, entry); }

set::~set() {
  for (auto& c : choosers)
    if (c) delete c.data();
  for (auto& t : terms_windows)
    if (t) delete t.data();
  delete win.data();
}

bool set::run_startup() {
  auto fail = [&](const std::filesystem::path& file, const QString& why) {
    dialogs_.show_error("Logic circuit simulator",
                        QString("The program cannot start.\n\n%1: %2\n\nRestore this file in the "
                                "data folder and start the program again.")
                            .arg(QString::fromStdString(file.generic_string()), why));
    return false;
  };

  // 1. Main window with title, size and default icon.
  win = new MainWindow;
  win->setWindowTitle("Logic circuit simulator");
  win->resize(1300, 660);
  {
    // The format named: guessing it loads every image plugin there is.
    QImageReader reader(QString::fromStdString(kIconPath.string()), "ico");
    reader.setAutoDetectImageFormat(false);
    if (!is_existing_file(kIconPath)) return fail(kIconPath, "the file is missing.");
    QImage icon = reader.read();
    if (icon.isNull()) return fail(kIconPath, "the file is not a readable icon.");
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  }

  // 2. Canvas at (-2, -2).
  can1 = new CanvasWidget(win, kCanvasWidth, kCanvasHeight, kCanvasBackground);
  can1->move(-2, -2);
  // Nothing but the canvas is ever seen: the window grows no larger than the part of the canvas
  // inside it, and should a window manager force it larger anyway, the rest is canvas-coloured
  // rather than the toolkit's light grey.
  win->setMaximumSize(kCanvasWidth - 2, kCanvasHeight - 2);
  win->set_fill(QColor(kCanvasBackground));

  // 3. Input rail, then left rail.
  draw_rails();

  // 4. Canvas bindings.
  can1->on_left_press = [this](int x, int y) { can1_click(x, y); };
  can1->on_left_drag = [this](int x, int y) { can1_clicknow(x, y); };
  can1->on_left_release = [this](int x, int y) { can1_clickend(x, y); };
  can1->on_right_press = [this](int x, int y) { line_seisaku(x, y); };
  can1->on_button_press = [this](CanvasButton& b) { press_canvas_button(b); };
  can1->on_button_click = [this](CanvasButton& b) { click_canvas_button(b); };

  // 5. Initial values.
  model.reset();
  softText.clear();
  set1.clear();
  start1 = 0;

  // 6. The UI text table.
  {
    std::string err;
    std::filesystem::path file;
    auto table = load_text_table(&file, &err);
    if (!table) return fail(file, QString::fromStdString(err));
    softText = *table;
    // The language shown from now on; the Web button opens the guide in it.
    shown_language_ = file.stem().string();
  }
  install_qt_translation(text(Text::QtTranslation), qt_translator_);

  // 7. The images, checked here and decoded when first shown.
  for (const ImageFile& image : image_files(*this)) {
    const std::filesystem::path& p = image.path;
    if (!is_existing_file(p)) return fail(p, "the image is missing.");
    if (!image.image->check(p)) return fail(p, "the file is not a readable PNG image.");
  }

  // 8. Palette, created but not placed.
  create_palette();

  // 9. Toolbar.
  create_toolbar();
  win->show();

  // 10. First-run flags.
  {
    auto text = read_whole_file(kStartPath);
    if (!text) return fail(kStartPath, "the file is missing or cannot be read.");
    std::string err;
    auto flags = parse_flags(*text, &err);
    if (!flags) return fail(kStartPath, QString::fromStdString(err) + ".");
    set1 = flags->values;
  }

  // 11. Terms branch.
  if (set1[1] == 0 && set1[0] == 1) {
    dialogs_.show_info("check", "Make initial settings");
    open_terms_window(text(Text::TermsTitle));
  }
  // 12. Language branch.
  if (set1[0] == 0) {
    dialogs_.show_info("Check", "Make initial settings");
    start();
  }
  return true;
}

namespace {

// The palette's images by slot; none for the lamp, which shows a glyph.
std::array<const ImageOnDemand*, kPaletteSlots> palette_slot_images(const set& s) {
  std::array<const ImageOnDemand*, kPaletteSlots> images{};
  for (const GateTraits& t : kGateTraits)
    images[index_of(t.palette_slot)] = &s.palette_images[index_of(t.kind)];
  images[index_of(PaletteSlot::Line)] = &s.imgg;
  return images;
}

}  // namespace

// The buttons, hidden, with their colours and commands; their faces wait for the palette's first
// showing (dress_palette): the first window does not show it, and the lamp's large font and the
// images were most of the palette's cost.
void set::create_palette() {
  const auto images = palette_slot_images(*this);
  for (int i = 0; i < kPaletteSlots; ++i) {
    Button* b = new Button(win);
    b->hide();  // created, not placed
    b->set_background(kIdle);
    b->set_foreground(images[i] ? kPaletteImageText : kButtonText);
    b->set_command([this, i] {
      std::array<QString, kPaletteSlots> colours;
      colours.fill(kIdle);
      colours[i] = kHighlight;
      but(colours);
    });
    this->*kPaletteFields[i] = b;
  }
}

void set::dress_palette() {
  if (palette_dressed_) return;
  palette_dressed_ = true;
  const auto images = palette_slot_images(*this);
  for (int i = 0; i < kPaletteSlots; ++i) {
    Button* b = this->*kPaletteFields[i];
    if (images[i]) {
      b->set_image(images[i]->pixmap());
    } else {
      b->set_font_size(21);
      b->set_width_chars(3);
      b->set_label(kLampGlyph);
    }
  }
}

void set::create_toolbar() {
  for (const Command& c : kCommands) {
    if (!c.button) continue;
    const ToolbarSpot& s = *c.button;
    Button* b = new Button(win);
    b->set_background(*s.background);
    b->set_foreground(kButtonText);
    b->set_font_size(12);
    b->set_width_chars(s.width_chars);
    b->set_label(s.label ? text(*s.label) : QString::fromUtf8("↖"));
    // The Arrow button takes its glyph's width, framed; the toolbar's positions leave it 25
    // pixels, so a narrow glyph would leave a gap of bare canvas before Run.
    if (!s.label && b->width() < kArrowSlot) b->setFixedWidth(kArrowSlot);
    b->place_top_left(s.x, 0);
    auto command = c.handler;
    b->set_command([this, command] { (this->*command)(); });
    this->*s.field = b;
  }
  // One size for the whole toolbar: where a word of the language is too long for its button, all
  // labels get smaller together, so that the toolbar keeps one look and its words stay apart.
  std::vector<Button*> labelled;
  for (const Command& c : kCommands)
    if (c.button && c.button->label) labelled.push_back(this->*c.button->field);
  int points = but6->font().pointSize();
  for (Button* b : labelled)
    points = std::min(points, Button::fitting_points(b->font(), b->label(), b->width()));
  points = std::min(
      points, Button::fitting_points(but6->font(), text(Text::RunStoppedLabel), but6->width()));
  for (Button* b : labelled) b->set_label_points(points);
}

}  // namespace lcs
