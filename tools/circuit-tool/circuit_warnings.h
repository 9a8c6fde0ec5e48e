#pragma once
// What is drawn but cannot work: parts of a circuit that the program opens and runs, but that
// compute nothing or show nothing. `check` prints them; `grade --strict` fails a submission on
// them.

#include <string>
#include <vector>

#include "circuit/model.h"

namespace lcs::tool {

// One sentence per problem, each naming the gate, lamp or input line and its place on the
// canvas: a gate input with no line, a gate output with no line, a lamp with no line, an input
// line that reaches no gate or lamp. Gates come by kind and number, then lamps, then input lines.
std::vector<std::string> circuit_warnings(const CircuitModel& m);

}  // namespace lcs::tool
