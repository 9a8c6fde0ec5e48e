// Closing the main window: a circuit that changed since it was last saved or opened is never lost
// without a question.

#include "app/recovery.h"
#include "app/set.h"

namespace lcs {

namespace {

// What the file keeps of a circuit: the records and the numbering, but not the widgets' handles
// (Open and undo make new buttons), the values of the lines or the state of a line being drawn.
CircuitModel structure_of(const CircuitModel& m) {
  CircuitModel s;
  auto live = [](ButtonHandle h) { return h == kNoButton ? kNoButton : ButtonHandle{1}; };
  for (GateKind k : kAllGateKinds) {
    s.gates(k) = m.gates(k);
    for (GateRecord& g : s.gates(k)) g.button = live(g.button);
  }
  s.not1 = m.not1;
  s.or1 = m.or1;
  s.nor1 = m.nor1;
  s.xor1 = m.xor1;
  s.and1 = m.and1;
  s.nand1 = m.nand1;
  s.butH = m.butH;
  for (LampRecord& l : s.butH) l.button = live(l.button);
  s.Rh = m.Rh;
  s.line = m.line;
  s.line_B = m.line_B;
  // An empty record is empty whatever else it holds.
  for (LineButtonRecord& b : s.line_B)
    b = b.empty() ? LineButtonRecord{} : LineButtonRecord{live(b.button), b.label, b.x, b.y};
  // While a branch is drawn, line_N names the line being extended and line_N2 the highest line.
  s.line_N = m.line_N2 != 0 ? m.line_N2 : m.line_N;
  return s;
}

}  // namespace

void set::install_close_guard() {
  mark_saved();
  if (win) win->may_close = [this] { return may_close(); };
}

void set::mark_saved() { saved_circuit_ = structure_of(model); }

bool set::circuit_changed() const { return structure_of(model) != saved_circuit_; }

bool set::may_close() {
  bool close = false;
  try {
    if (!circuit_changed()) {
      close = true;
    } else {
      const int answer =
          dialogs().ask_yes_no_cancel(text(Text::UnsavedTitle), text(Text::UnsavedQuestion));
      // Yes: the Save path, with its dialog. A cancelled or failed save leaves the circuit
      // unsaved, and the window stays open.
      if (answer > 0) hozon_t();
      close = answer == 0 || (answer > 0 && !circuit_changed());
    }
  } catch (...) {
    // Whatever went wrong, the circuit is still on screen: keep it there.
    close = false;
  }
  // A normal end: the work is saved or knowingly dropped, so there is nothing to recover.
  if (close && recovery_) recovery_->finish();
  return close;
}

}  // namespace lcs
