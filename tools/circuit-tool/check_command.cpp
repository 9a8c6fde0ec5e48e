// check: every problem of a circuit file, or a summary of a good one and its warnings.

#include <ostream>

#include "circuit_warnings.h"
#include "compiled_eval.h"
#include "loaders.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

// A namespace-scope const is local to its file by default, so extern is what lets the row in
// command_table.cpp link to this text.
extern const char kCheckHelp[] =
    R"(Reads FILE with the reader that the program's Open uses. When the program would refuse the file,
prints every problem found, one per line, as FILE:ROW: what is wrong, and exits with 1. When the
file is good, prints one line: the number of lines (entries, erased ones included), input lines,
gates of each kind, lamps (erased gates and lamps are not counted), and whether the circuit has
feedback (a gate whose output comes back to one of its inputs through other gates). Then one
line per warning, FILE: warning: ..., for what is drawn but cannot work, with its place (x, y): a
gate input or output with no line, a lamp with no line, an input line that reaches no gate or
lamp. Warnings leave the exit status at 0; with --strict they make it 1.

Example:
  $ circuit-tool check c17.txt
  c17.txt: good: 11 lines, 5 input lines, gates NOT 0 OR 0 NOR 0 XOR 0 AND 0 NAND 6, 2 lamps
)";

// Expects the argument parser to have supplied at least one positional, since positional[0] is
// read without a check.
int check_command(const Args& a, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return kProblem;
  // Only counts and the feedback flag are taken from the compiled form, so the order of its inputs
  // and lamps does not matter here.
  CompiledCircuit c = compile(m);
  out << shown(file) << ": good: " << count(m.line.size(), "line") << ", "
      << count(c.input_lines.size(), "input line") << ", gates";
  // Gates are counted in the model because compile() leaves out gates with an unconnected pin and
  // empties its order when there is feedback.
  for (GateKind k : kAllGateKinds) {
    int live = 0;
    // The comparison adds 1 for a gate still drawn and 0 for an erased one, whose record stays in
    // the list.
    for (const GateRecord& g : m.gates(k)) live += g.button != kNoButton;
    out << ' ' << gate_kind_name(k) << ' ' << live;
  }
  out << ", " << count(c.lamps.size(), "lamp");
  if (c.feedback) out << ", with feedback (through line " << c.feedback_line << ")";
  out << '\n';
  // What the program opens but cannot work: a warning each; a failure only when asked.
  const std::vector<std::string> warnings = circuit_warnings(m);
  for (const std::string& w : warnings) out << shown(file) << ": warning: " << w << '\n';
  // With two warnings the status is kOk, or kProblem once --strict is given.
  return warnings.empty() || !a.options.count("--strict") ? kOk : kProblem;
}

}  // namespace lcs::tool
