/*
 * Builds the warnings in three passes over the model, where line number 0 means nothing is
 * connected. The gate and lamp passes report missing lines and also mark each line they read. The
 * input-line pass must come last, because only then are the marks complete. Erased gates and lamps
 * are skipped, so they neither warn nor count as readers.
 */
#include "circuit_warnings.h"

namespace lcs::tool {

namespace {

std::string place(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

std::vector<std::string> circuit_warnings(const CircuitModel& m) {
  std::vector<std::string> out;
  // Lines that some gate or lamp reads: an input line none reads changes nothing.
  std::vector<char> read(m.line.size() + 1, 0);
  // Ignores 0 and numbers past the last line, which keeps the index inside read.
  auto mark = [&](int line) {
    if (line > 0 && static_cast<size_t>(line) <= m.line.size()) read[line] = 1;
  };
  for (GateKind k : kAllGateKinds) {
    const GateList& list = m.gates(k);
    for (size_t i = 0; i < list.size(); ++i) {
      const GateRecord& g = list[i];
      // Skipping still advances i, so with gate 0 erased the next one is reported as gate 1.
      if (g.button == kNoButton) continue;
      mark(g.in1);
      mark(g.in2);
      const std::string name =
          std::string(gate_kind_name(k)) + " gate " + std::to_string(i) + " at " + place(g.x, g.y);
      // The first input sits 10 pixels below the centre, the second 10 above (NOT: one, level).
      if (!has_second_input(k)) {
        if (g.in1 == 0) out.push_back(name + ": its input has no line");
      } else {
        if (g.in1 == 0) out.push_back(name + ": its lower input has no line");
        if (g.in2 == 0) out.push_back(name + ": its upper input has no line");
      }
      if (g.out == 0) out.push_back(name + ": its output has no line");
    }
  }
  for (size_t i = 0; i < m.butH.size(); ++i) {
    const LampRecord& l = m.butH[i];
    if (l.button == kNoButton) continue;
    mark(l.line);
    if (l.line == 0)
      out.push_back("lamp " + std::to_string(i) + " at " + place(l.x, l.y) + " has no line");
  }
  for (size_t k = 1; k <= m.line_B.size(); ++k) {
    const LineButtonRecord& b = m.line_B[k - 1];
    // A line read by a gate counts as used even if that gate's own output has no line.
    if (b.empty() || read[k]) continue;
    out.push_back("input line " + std::to_string(k) + " (its button at " + place(b.x, b.y) +
                  ") reaches no gate or lamp");
  }
  return out;
}

}  // namespace lcs::tool
