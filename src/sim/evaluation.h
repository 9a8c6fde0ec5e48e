#pragma once
// Evaluation of a circuit's line values: the values that the fixed number of evaluation passes
// leave, computed without necessarily running every pass.
//
// The passes: their count is the number of entries of `line` plus one; each pass visits the NOT,
// OR, NOR, XOR, AND and NAND gates in that order, each kind's records in list order, skips a gate
// with an unconnected input or output, and writes the gate's output at once, so gates visited
// later in the same pass read it. `evaluate` leaves exactly the values those passes leave. How it
// gets there:
//  - a circuit without feedback settles within the pass count, so one sweep in dependency order
//    gives the same values;
//  - with feedback the passes run, but each computes only the gates whose lines changed since
//    they were last computed (every other gate would write what its output already holds), and
//    gates that feed no loop only in the last passes. Once the gates that no loop feeds are
//    final, each pass is a fixed function of the values, so their sequence becomes periodic; once
//    a state repeats, the passes are skipped by whole periods (a pass that changes nothing is a
//    period of one).
// The GUI then paints every line once in the colour of its value and sets the lamps.

#include <cstddef>

#include "circuit/model.h"

namespace lcs {

// Gate rule for one kind: p the first input's value, q the second's (ignored for NOT).
int gate_output(GateKind k, int p, int q);

// How an evaluation reached its values (for tests and the benchmark; the values never depend on
// it).
struct EvaluationReport {
  enum class Method {
    NothingToCompute,  // no gate has all its terminals connected
    Topological,       // no feedback: one sweep in dependency order
    Passes,            // feedback (or a line with two writers): passes, skipping repeats
  };
  Method method = Method::NothingToCompute;
  std::size_t pass_count = 0;      // the number of passes the plain algorithm runs
  std::size_t passes_run = 0;      // passes actually run (0 for the topological sweep)
  std::size_t gates_computed = 0;  // gate computations done by the passes that ran
};

// Updates m.line_z in place to the values the evaluation passes leave. A gate or lamp field that
// names no existing line counts as unconnected (the model's invariants exclude it; a damaged
// model must not crash).
EvaluationReport evaluate(CircuitModel& m);

}  // namespace lcs
