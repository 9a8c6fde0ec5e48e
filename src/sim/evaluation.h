#pragma once
// Evaluation of a circuit's line values: the values the fixed number of evaluation passes leave.
//
// The passes: count = entries of `line` + 1; each pass visits NOT, OR, NOR, XOR, AND, NAND gates
// in list order, skips a gate with an unconnected input or output, and writes its output at once.
// `evaluate` must leave exactly the values those passes leave (however it gets there); the GUI
// then paints every line once in the colour of its value and sets the lamps.

#include "circuit/model.h"

namespace lcs {

// Gate rule for one kind: p the first input's value, q the second's (ignored for NOT).
int gate_output(GateKind k, int p, int q);

// Updates m.line_z in place to the values the evaluation passes leave.
void evaluate(CircuitModel& m);

}  // namespace lcs
