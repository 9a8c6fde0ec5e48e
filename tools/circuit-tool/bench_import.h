#pragma once
// Turns a netlist into a drawn circuit: two-input gates in columns by depth, input lines from the
// rail with their line buttons, a lamp per output, and every line routed with horizontal and
// vertical segments that end on the terminals the way connecting by hand does.

#include "bench_netlist.h"
#include "circuit/model.h"

namespace lcs::tool {

// Builds the circuit of a checked netlist (parse_bench returned true). Input lines are lines
// 1..inputs in INPUT order and lamps are numbered in OUTPUT order. Live buttons get the handles
// 1, 2, 3 ... A constant (VDD, GND) is drawn from the first input line, which must exist.
CircuitModel import_bench(const BenchNetlist& n);

}  // namespace lcs::tool
