#pragma once
// Evaluation of a netlist that is never drawn: its function compiled into the same sweep as a
// circuit without feedback, two-input gates over lines, so that eval, table and test answer for
// netlists as fast and in the same form as for circuit files.

#include <cstddef>

#include "compiled_eval.h"
#include "equivalence.h"

namespace lcs::tool {

struct CompiledFunction {
  CompiledCircuit circuit;  // inputs are lines 1..inputs; "lamps" are the outputs, 0, 1, ...
  size_t lines = 0;
};

// Gates with many inputs become chains of two-input gates; a constant 0 is a line that nothing
// drives, a constant 1 its inverse.
CompiledFunction compile_function(const LogicFunction& f);

}  // namespace lcs::tool
