// The Save and Open commands: the question, the file dialogs, and applying a file that has been
// read and checked whole to the widgets.

#include <exception>
#include <filesystem>

#include "app/set.h"
#include "app/undo.h"
#include "circuit/line_geometry.h"
#include "files/circuit_file.h"
#include "text/text_file.h"

namespace lcs {

namespace {

// Rows are written with the platform's text line ending.
#ifdef _WIN32
constexpr const char* kRowBreak = "\r\n";
#else
constexpr const char* kRowBreak = "\n";
#endif

std::filesystem::path to_path(const QString& s) {
#ifdef _WIN32
  return std::filesystem::path(s.toStdWString());
#else
  return std::filesystem::path(s.toStdString());
#endif
}

// Removes the circuit on screen. The picture left behind is the one that erasing every line in
// turn would leave: erasing line k paints its segments in the canvas background and then
// repaints lines k + 1 .. N and the rails, but each of those is painted over again when its own
// turn comes, so what stays visible is every old segment in the background colour with the rails
// on top. Painting exactly that costs one item per segment instead of lines x segments.
void clear_circuit(set& s) {
  CircuitModel& m = s.model;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      if (g.button != kNoButton) s.destroy_button(g.button);
  for (const LampRecord& l : m.butH)
    if (l.button != kNoButton) s.destroy_button(l.button);
  for (size_t k = 1; k <= m.line.size(); ++k) s.paint_line(static_cast<int>(k), kCanvasBackground);
  for (const LineButtonRecord& b : m.line_B)
    if (!b.empty()) s.destroy_button(b.button);
  if (!m.line_z.empty()) s.draw_rails();
  // The rubber band item stays on the canvas; only its handle is forgotten.
  m.reset();
}

// Builds the widgets of a circuit read from a file and makes it the current circuit.
void install_circuit(set& s, CircuitModel read) {
  CircuitModel& m = s.model;
  for (GateKind k : kAllGateKinds) {
    GateList& list = m.gates(k);
    for (const GateRecord& g : read.gates(k)) {
      const int n = static_cast<int>(list.size());
      GateRecord r = g;
      if (r.button == kPendingButton) r.button = s.make_gate_button(k, n, r.x, r.y);
      list.push_back(r);
      if (r.button != kNoButton) s.open_set(list, n, r.x, r.y, 0);
    }
    m.counter(k) = read.counter(k);
  }
  for (const LampRecord& l : read.butH) {
    const int n = static_cast<int>(m.butH.size());
    LampRecord r = l;
    if (r.button == kPendingButton) r.button = s.make_lamp_button(r.x, r.y);
    m.butH.push_back(r);
    // The list argument is not used for lamps.
    if (r.button != kNoButton) s.open_set(m.butA, n, r.x, r.y, 1);
  }
  m.Rh = read.Rh;
  m.line = read.line;
  m.line_z.assign(read.line.size(), 0);
  for (const LineButtonRecord& b : read.line_B) {
    LineButtonRecord r = b;
    // The stored y is the button's centre, used unchanged, so it keeps its place across saves.
    if (r.button == kPendingButton) r.button = s.make_line_button(r.label, r.y);
    r.x = kLineButtonX;
    m.line_B.push_back(r);
  }
  m.line_N = read.line_N;
  m.line_N2 = 0;
}

}  // namespace

void set::fairu() {
  mode_reset(nullptr);
  if (dialogs().ask_yes_no(text(2), text(9))) hozon_t();
}

void set::open() {
  mode_reset(nullptr);
  if (dialogs().ask_yes_no(text(2), text(10))) open_f();
}

void set::hozon_t() {
  auto path = dialogs().save_file_name("file dialog test", "work", "txt",
                                       {{"Text", "*.txt"}, {"Markdown", "*.md"}});
  if (!path) return;
  bool saved = false;
  try {
    const std::string content = write_circuit_file(
        model, [this](ButtonHandle h) { return button_id(h).toStdString(); }, kRowBreak);
    std::string err;
    // A temporary file beside the target, renamed over it: a failed save never costs the
    // previous copy.
    saved = write_file_atomically(to_path(*path), content, &err);
  } catch (const std::exception&) {
    saved = false;
  }
  if (saved)
    mark_saved();
  else
    dialogs().show_error(text(0), text(25));
}

void set::open_f() {
  auto path = dialogs().open_file_name({{"Text", "*.txt"}});
  if (!path) return;
  // Opening is one step: undo brings back the circuit that was on screen.
  UndoStep step(*this);
  try {
    auto content = read_whole_file(to_path(*path));
    // The whole file is read and checked before the circuit on screen is touched: a file that
    // cannot be read, or is not a good circuit file, leaves the circuit as it was.
    CircuitFileReadResult r;
    if (content) r = parse_circuit_file(*content);
    if (!content || !r.ok) {
      dialogs().show_error(text(0), text(1));
      return;
    }
    clear_circuit(*this);
    install_circuit(*this, r.model);
    // Files written by this program end with "<end>" whenever they hold lines; a file that
    // stops right after its line count still has its lines shown.
    if (!model.line.empty()) canvas(2);
    mark_saved();
  } catch (const std::exception&) {
    dialogs().show_error(text(0), text(1));
  }
}

}  // namespace lcs
