// equiv: whether two circuits or netlists are the same function, with a vector where they differ.

#include <ostream>

#include "equivalence.h"
#include "loaders.h"
#include "text/text_file.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

extern const char kEquivHelp[] =
    R"(Answers whether A and B are the same function: for every combination of their inputs, the same
outputs. Each of A and B is a circuit file, an ISCAS netlist when its name ends in .bench, or
expressions (see circuit-tool expr --help; one output per statement) when it ends in .expr.
Inputs are paired in order (a circuit's input lines in line-number order, a netlist's INPUT rows
in order), outputs likewise (a circuit's lamps in lamp order, a netlist's OUTPUT rows in order);
different numbers of inputs or outputs are refused. With --order position a circuit's input
lines and lamps are paired as drawn instead (top to bottom; lamps then left to right); a netlist
keeps its order.

Prints "equivalent" and exits with 0 when it is proved for every input vector; prints "different"
with one input vector on which they differ, in the notation of eval, the outputs of both on it
and which outputs differ, and exits with 1. Exits with 2 for a wrong command line, a file that
cannot be read or is damaged, different numbers of inputs or outputs, or a circuit with feedback
(a gate whose output comes back to its inputs): its values depend on the number of evaluation
passes, not only on its inputs, so it is not a function to compare.

How: random simulation of 4,096 vectors, 64 at once, finds most differences; then a proof with
the SAT solver CaDiCaL on a miter of both circuits, after merging gates that are structurally the
same and proving equal, one by one, the inner signals that simulation cannot tell apart.

Example (the c17 netlist against its import and against a copy with one gate changed):
  $ circuit-tool equiv c17.txt c17.bench
  equivalent: c17.txt and c17.bench give the same outputs for every input vector (2^5, proved)
  $ circuit-tool equiv c17.bench c17-mutant.bench
  different: on input vector 00000
    c17.bench: 00
    c17-mutant.bench: 10
    outputs that differ (counted from 0, as lamps are): 0 (G22gat / G22gat)
)";

int equiv_command(const Args& a, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  const std::string& fa = a.positional[0];
  const std::string& fb = a.positional[1];
  Order order = Order::Number;
  if (!order_option("equiv", a, &order, err)) return kUsage;
  LogicFunction f, g;
  if (!load_function(fa, order, &f, err) || !load_function(fb, order, &g, err))
    return kCannotAnswer;
  if (f.inputs != g.inputs || f.outputs.size() != g.outputs.size()) {
    err << "circuit-tool equiv: " << shown(fa) << " has " << count(f.inputs, "input") << " and "
        << count(f.outputs.size(), "output") << ", " << shown(fb) << " has "
        << count(g.inputs, "input") << " and " << count(g.outputs.size(), "output")
        << "; inputs and outputs are paired in order, so both need the same numbers\n";
    return kCannotAnswer;
  }
  EquivalenceResult r = check_equivalence(f, g);
  if (r.equivalent) {
    out << "equivalent: " << shown(fa) << " and " << shown(fb)
        << " give the same outputs for every input vector"
        << (f.inputs > 0 ? " (2^" + std::to_string(f.inputs) + ", proved)" : "") << '\n';
    return kOk;
  }
  out << "different: on input vector " << bit_string(r.vector) << '\n'
      << "  " << shown(fa) << ": " << bit_string(r.a_out) << '\n'
      << "  " << shown(fb) << ": " << bit_string(r.b_out) << '\n'
      << "  outputs that differ (counted from 0, as lamps are):";
  for (size_t o = 0; o < r.a_out.size(); ++o)
    if (r.a_out[o] != r.b_out[o])
      out << ' ' << o << " (" << escape_for_terminal(f.output_names[o]) << " / "
          << escape_for_terminal(g.output_names[o]) << ')';
  out << '\n';
  return kProblem;
}

}  // namespace lcs::tool
