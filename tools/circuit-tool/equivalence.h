#pragma once
// Combinational equivalence of two circuits: are they the same function of their inputs?
//
// Both circuits go into one and-inverter graph with shared inputs, so that structurally equal
// gates of the two merge as they are built (structural hashing: De Morgan rewrites and double
// negations come out as the very same nodes). Random bit-parallel simulation then looks for an
// input vector on which an output pair differs, and sorts the nodes into candidate classes: nodes
// it cannot tell apart, up to complement. Then the SAT solver (CaDiCaL), always on the cones of
// the two nodes asked about alone, encoded as queries first need them:
// - each output pair is asked up to the solver's first conflict: a difference that simulation
//   missed usually shows at once;
// - the graph is rebuilt node by node, and a node is compared with the first node of its class:
//   first as truth tables over a small cut common to both (what rewriting changed locally is
//   proved so, without the solver), then by the solver with a budget; proved, it is merged into
//   that node, so that later cones shrink; a counterexample is simulated with its neighbours
//   (one input flipped) over the whole graph, splitting the classes it tells apart and checking
//   the outputs on it;
// - what is left of the output pairs is asked in rounds of growing budget on one solver.
// Every difference reported is checked on the two functions themselves.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_netlist.h"
#include "compiled_eval.h"
#include "gate_inputs.h"

namespace lcs::tool {

// A combinational function, gate by gate, in an order in which every gate follows its drivers.
struct LogicFunction {
  enum class Op : std::uint8_t { And, Or, Xor, Not, Buf };
  struct Gate {
    Op op = Op::Buf;
    bool negate = false;  // NAND, NOR, XNOR
    GateInputs ins;       // signal indices: 0 the constant 0, 1..inputs the inputs, then gates
  };
  int inputs = 0;
  std::vector<Gate> gates;               // gate g drives signal 1 + inputs + g
  std::vector<int> outputs;              // signal of each output, in output order
  std::vector<std::string> input_names;  // a circuit's input line numbers, a netlist's names
  std::vector<std::string> output_names;
};

// The function the tool's evaluation computes for a circuit without feedback: inputs are its
// input lines in line-number order, outputs its live lamps in lamp order.
LogicFunction function_of(const CompiledCircuit& c);
// A checked netlist (parse_bench returned true): inputs in INPUT order, outputs in OUTPUT order.
LogicFunction function_of(const BenchNetlist& n);

struct EquivalenceResult {
  bool equivalent = false;
  // No answer before the deadline: neither equivalent nor shown different. output_proved then
  // says, per output pair, whether it was proved equal so far.
  bool undecided = false;
  std::vector<std::uint8_t> output_proved;
  std::vector<std::uint8_t> vector;        // when different: one input vector that shows it
  std::vector<std::uint8_t> a_out, b_out;  // the outputs of both on it
  bool proved_by_sat = false;              // false: settled by hashing or simulation alone
};

struct EquivalenceProgress {
  const char* phase;  // "simulating", "trying outputs", "sweeping", "proving outputs"
  size_t done, total;
};

struct EquivalenceOptions {
  // When to stop with an undecided answer; none: work until the answer.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // Told now and then what is being done, for a progress display; may be empty.
  std::function<void(const EquivalenceProgress&)> progress;
  // Asked now and then; true stops the work with an undecided answer, as the deadline does.
  std::function<bool()> stop;
};

// Both functions must have the same numbers of inputs and outputs.
EquivalenceResult check_equivalence(const LogicFunction& a, const LogicFunction& b,
                                    const EquivalenceOptions& options = {});

// Evaluates a function on one vector (for reporting, and as the reference of the tests).
std::vector<std::uint8_t> evaluate_function(const LogicFunction& f,
                                            const std::vector<std::uint8_t>& inputs);

}  // namespace lcs::tool
