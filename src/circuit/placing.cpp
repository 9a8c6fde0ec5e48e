// Placing gates and lamps: the placement half of the canvas's left press.

#include "app/set.h"

namespace lcs {

void set::can1_click(int, int) {}
void set::open_set(GateList&, int, int, int, int) {}
ButtonHandle set::make_gate_button(GateKind, int, int, int) { return kNoButton; }
ButtonHandle set::make_lamp_button(int, int) { return kNoButton; }

}  // namespace lcs
