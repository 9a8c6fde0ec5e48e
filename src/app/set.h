#pragma once
// The application object. It owns every window, widget and the whole state, and every event
// handler is one of its operations. The operations are defined in the file of the subsystem they
// belong to (circuit/erasing.cpp defines set::line_syou, and so on).
//
// Names. Fields and operations keep the program's historic short names (`butA`, `line_z`,
// `zikkou1`, `line_syou`...). The circuit model and editor state live in the plain struct `model`
// (circuit/model.h), so the run flag is `model.zikkou1` and the lamp counter `model.Rh`, apart
// from the operations `zikkou1()` and `Rh()`. The Save button, which shares its name with the
// operation `but1`, is the field `but1_button`.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/model.h"
#include "platform/image_on_demand.h"
#include "text/text_entries.h"

class QTranslator;
class QWidget;

namespace lcs {

// The widgets of platform/: set holds them by pointer, so only the files that use one include it.
class Button;
class CanvasButton;
class CanvasWidget;
class Dialogs;
class MainWindow;

// The mode is not held in a variable but in the backgrounds of the buttons (app/modes.cpp): a
// mode or tool button is lit when it shows kHighlight and idle when it shows kIdle; a null button
// is neither.
bool is_highlighted(const Button* b);
bool is_idle(const Button* b);

// What set::canvas redraws: the rubber band removed, every line repainted idle, or both.
enum class CanvasRedraw : int { None = 0, RubberBand = 1, Lines = 2, RubberBandAndLines = 3 };

class UndoHistory;
class RecoveryKeeper;

// What a canvas button stands for (CanvasButton::set_tag): a gate of the kind with this index
// (index_of(GateKind)) and its number, a lamp and its number, or an input line's button and the
// line's number.
inline constexpr int kLampButtonTag = kGateKinds;
inline constexpr int kLineButtonTag = kGateKinds + 1;

class set final {
 public:
  // Performs the start-up sequence up to, not including, the event loop. When a data file that
  // start-up needs is missing or malformed, an error box says which and why, and startup_ok()
  // is false: the caller then ends the program with a non-zero status.
  explicit set(Dialogs& dialogs);
  ~set();
  set(const set&) = delete;
  set& operator=(const set&) = delete;

  bool startup_ok() const { return startup_ok_; }

  // ---- Toolbar and palette commands (app/modes.cpp, sim/run_mode.cpp, files/save_open.cpp,
  // text/language_chooser.cpp).
  void but(const std::array<QString, kPaletteSlots>& colours);
  void seisaku();
  void syoukyo();
  void yazirusi();
  void web();
  void zikkou();
  void fairu();
  void open();
  void language();

  // ---- Canvas handlers (circuit/placing.cpp, circuit/lines.cpp, circuit/erasing.cpp).
  void can1_click(int x, int y);
  void can1_clicknow(int x, int y);
  void can1_clickend(int x, int y);
  void line_seisaku(int x, int y);
  void line_set1(int e, int x, int y);

  // ---- Gate and lamp clicks (circuit/connecting.cpp, circuit/erasing.cpp).
  void but1(GateList& list, int n, int x, int y);
  void Rh(int m, int x, int y);
  // A click on a gate or lamp button and a press on a line button, told apart by the button's
  // tag (app/buttons.cpp).
  void click_canvas_button(CanvasButton& b);
  void press_canvas_button(CanvasButton& b);

  // ---- Erasing, rendering, evaluation, run mode.
  void line_syou(int n);
  void canvas(CanvasRedraw mode);
  void zikkou1();
  void Nzikkou();
  void line_zikkou(CanvasButton* pressed);

  // ---- Files.
  void hozon_t();
  void open_f();
  // Ctrl+S: once the circuit has been saved or opened, writes it to that file at once (an error
  // box when that fails, the file left as it was); before that it asks as the Save button does.
  // Unlike the button it leaves the mode, the palette choice, run mode and an open line alone.
  void save_current();
  // The Save question and, on Yes, the save dialog; the mode is the caller's business.
  void ask_and_save();
  // Writes the circuit to path; an error box when that fails. True when written.
  bool save_to(const QString& path);
  // The file the circuit was last saved to or opened from, if any. Undo and redo of Open take it
  // back and forth with the circuit.
  const std::optional<QString>& current_file() const { return current_file_; }
  // The circuit as Save writes it.
  std::string circuit_file_text() const;
  // Replaces the circuit on screen with one read and checked whole (Open's second half).
  void apply_circuit(CircuitModel read);

  // ---- Language chooser and first-run (text/).
  void lan2(QWidget* chooser, Button* b);
  void lan(QWidget* chooser, const QString& name);
  void start();
  void check(QWidget* terms);

  // ---- State. Public so that tests and the tool can read it, as the handlers do.
  CircuitModel model;

  QPointer<MainWindow> win;
  CanvasWidget* can1 = nullptr;
  // Per gate kind, in kind order: the palette image and the placed gate's image, each decoded the
  // first time it is shown.
  std::array<ImageOnDemand, kGateKinds> palette_images, placed_images;
  ImageOnDemand imgg;  // the line tool's palette image
  Button *buta = nullptr, *butb = nullptr, *butc = nullptr, *butd = nullptr, *bute = nullptr,
         *butf = nullptr, *butg = nullptr, *buth = nullptr;
  Button *but1_button = nullptr, *but2 = nullptr, *but3 = nullptr, *but4 = nullptr, *but5 = nullptr,
         *but6 = nullptr, *but7 = nullptr, *but8 = nullptr;
  QStringList softText;
  std::vector<int> set1;
  int start1 = 0;

  // Windows opened by the chooser and the first-run flow (independent top-level windows).
  std::vector<QPointer<QWidget>> choosers;
  std::vector<QPointer<QWidget>> terms_windows;

  // ---- Helpers shared by the subsystems.
  // A text entry, or its built-in English fallback for entries that older language files lack
  // (table_text of text/text_table.h over softText).
  QString text(Text entry) const;
  // In slot order (PaletteSlot), from kPaletteFields below.
  std::array<Button*, kPaletteSlots> palette() const;
  Button* palette_button(PaletteSlot s) const { return palette()[index_of(s)]; }
  Button* palette_button(GateKind k) const { return palette_button(traits(k).palette_slot); }
  const QPixmap& placed_image(GateKind k) const;

  // The canvas buttons named by the model's handles. A handle is also the button's place in the
  // canvas's stack (handles grow, so buttons stack in creation order).
  CanvasButton* button(ButtonHandle h) const;
  // A new button on the canvas under a fresh handle.
  ButtonHandle add_button();
  void destroy_button(ButtonHandle h);

  // Drawing (circuit/rendering.cpp).
  void paint_line(int k, const QString& colour);
  void paint_all_lines(const QString& colour);
  void draw_rails();
  void add_segment_item(int x1, int y1, int x2, int y2, const QString& colour);

  // Gate, lamp and line buttons (circuit/placing.cpp, circuit/lines.cpp).
  ButtonHandle make_gate_button(GateKind k, int n, int x, int y);
  ButtonHandle make_lamp_button(int m, int x, int y);  // lamp m
  ButtonHandle make_line_button(int label, int centre_y);

  // Erasing (circuit/erasing.cpp): the erase scan that opens a canvas press in erase mode, and the
  // erase halves of a gate click and a lamp click (each asks first).
  void erase_scan(int x, int y);
  void erase_gate(GateList& list, int n);
  void erase_lamp(int m);

  // The mode reset with mode button m (nullptr for none) (app/modes.cpp).
  void mode_reset(Button* m);
  // Lights mode button m (Create, Erase, Arrow or Run) and darkens the other three.
  void light_mode_button(Button* m);
  void hide_palette();

  Dialogs& dialogs() { return dialogs_; }

  // Opens the terms window with this title (text/first_run.cpp).
  void open_terms_window(const QString& title);
  // Writes set1 to data/system/start.txt; an error box when that fails (text/first_run.cpp).
  void write_flags();

  // Keyboard and accessibility, installed at the end of start-up (app/keyboard.cpp,
  // app/accessibility.cpp): the keys and the toolbar's names come from the command table
  // (app/commands.h).
  void install_shortcuts();
  // Key k: a press on the line button of input line k, in run mode and when that button exists.
  void number_key(int k);
  // Tooltips and accessible names of the palette and toolbar buttons, the states of the mode and
  // tool buttons, what the canvas tells of its buttons, and the order of the keyboard focus.
  void name_buttons();
  // What the tooltip and a screen reader say of a canvas button: its name and number with the
  // lines it is connected to ("NOT gate 2, input line 1, output line 3", "Lamp 1, on line 5",
  // "Input line 1"), a lamp's "lit" or "unlit", and the on/off state of lamps and input lines.
  QString canvas_button_name(const CanvasButton& b) const;
  QString canvas_button_description(const CanvasButton& b) const;
  std::optional<bool> canvas_button_checked(const CanvasButton& b) const;

  // Undo and redo of editing steps (app/undo.cpp). In run mode both leave run mode first, as
  // Save and Open do.
  void undo();
  void redo();
  // The history of editing steps, made on first use.
  UndoHistory& history();
  // The history calls this whenever the circuit took a step, an undo or a redo.
  void circuit_stepped();

  // The recovery file of this program (app/recovery.cpp); null until start-up succeeded.
  RecoveryKeeper* recovery() const { return recovery_.get(); }

  // The close guard (app/closing.cpp). Closing the main window while the circuit differs from
  // the one last saved, opened or started with asks whether to save it first: Yes saves through
  // hozon_t and closes only when that saved, No closes, Cancel keeps the window open.
  void install_close_guard();
  bool may_close();
  // Save and Open call this when they succeed: the circuit on screen is the one in the file.
  void mark_saved();

  // The folder of example circuits (files/save_open.cpp): data/examples under the working directory
  // unless start-up names another (the installed, read-only one). A circuit opened from there is
  // an example: saving it starts in the home folder, and nothing is ever saved into the folder.
  void set_examples_folder(const std::filesystem::path& folder);
  const std::filesystem::path& examples_folder() const { return examples_folder_; }
  bool in_examples_folder(const std::filesystem::path& file) const;
  // True while the circuit on screen is one opened from the examples folder and not saved since.
  bool circuit_is_example = false;
  // True when the circuit's structure (gates, lamps, lines, line buttons, counters, line count)
  // differs from the one last saved or opened; values, modes and the open line's state do not
  // count.
  bool circuit_changed() const;

 private:
  bool run_startup();
  void create_palette();
  // Gives the palette its images and the lamp's glyph, the first time it is shown.
  void dress_palette();
  void create_toolbar();

  Dialogs& dialogs_;
  bool startup_ok_ = false;
  // Qt's translation of its standard dialogs; removed from the application with this object.
  std::unique_ptr<QTranslator> qt_translator_;
  std::filesystem::path examples_folder_;
  std::string shown_language_;  // the name of the language file the texts came from
  bool palette_dressed_ = false;
  ButtonHandle next_button_ = 1;
  // Undo makes buttons again under their old handles.
  friend class UndoHistory;
  std::shared_ptr<UndoHistory> history_;
  // A hash of the structure of the circuit as last saved, opened or started with (see
  // circuit_changed).
  StructureDigest saved_structure_;
  std::optional<QString> current_file_;
  std::unique_ptr<RecoveryKeeper> recovery_;
};

// The palette's button fields in slot order (PaletteSlot): buta .. butf the gate kinds, butg the
// line tool, buth the lamp. A slot without its field would be a null button found only at run
// time, so the list is checked whole here.
inline constexpr std::array<Button * set::*, kPaletteSlots> kPaletteFields = {
    &set::buta, &set::butb, &set::butc, &set::butd, &set::bute, &set::butf, &set::butg, &set::buth};
constexpr bool every_palette_slot_has_its_field() {
  for (int i = 0; i < kPaletteSlots; ++i) {
    if (kPaletteFields[i] == nullptr) return false;
    for (int j = 0; j < i; ++j)
      if (kPaletteFields[j] == kPaletteFields[i]) return false;
  }
  return true;
}
static_assert(every_palette_slot_has_its_field(),
              "each palette slot has a button field of its own");

inline std::array<Button*, kPaletteSlots> set::palette() const {
  std::array<Button*, kPaletteSlots> p{};
  for (int i = 0; i < kPaletteSlots; ++i) p[i] = this->*kPaletteFields[i];
  return p;
}

}  // namespace lcs
