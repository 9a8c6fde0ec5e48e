#include "sim/evaluation.h"

namespace lcs {

int gate_output(GateKind k, int p, int q) {
  switch (k) {
    case GateKind::Not: return p == 0 ? 1 : 0;
    case GateKind::Or: return (p == 1 || q == 1) ? 1 : 0;
    case GateKind::Nor: return (p == 0 && q == 0) ? 1 : 0;
    case GateKind::Xor: return (p - q != 0) ? 1 : 0;
    case GateKind::And: return (p == 1 && q == 1) ? 1 : 0;
    case GateKind::Nand: return (p + q != 2) ? 1 : 0;
  }
  return 0;
}

// Plain passes with an early stop once a pass changes nothing (every later pass would repeat it).
void evaluate(CircuitModel& m) {
  const size_t passes = m.line.size() + 1;
  for (size_t pass = 0; pass < passes; ++pass) {
    bool changed = false;
    for (GateKind k : kAllGateKinds) {
      for (const GateRecord& g : m.gates(k)) {
        if (g.out == 0 || g.in1 == 0 || (k != GateKind::Not && g.in2 == 0)) continue;
        int p = m.line_z[g.in1 - 1];
        int q = k == GateKind::Not ? 0 : m.line_z[g.in2 - 1];
        int v = gate_output(k, p, q);
        int& out = m.line_z[g.out - 1];
        if (out != v) {
          out = v;
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
}

}  // namespace lcs
