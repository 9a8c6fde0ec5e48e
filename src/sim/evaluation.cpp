#include "sim/evaluation.h"

#include <vector>

namespace lcs {

int gate_output(GateKind k, int p, int q) {
  switch (k) {
    case GateKind::Not:
      return p == 0 ? 1 : 0;
    case GateKind::Or:
      return (p == 1 || q == 1) ? 1 : 0;
    case GateKind::Nor:
      return (p == 0 && q == 0) ? 1 : 0;
    case GateKind::Xor:
      return (p - q != 0) ? 1 : 0;
    case GateKind::And:
      return (p == 1 && q == 1) ? 1 : 0;
    case GateKind::Nand:
      return (p + q != 2) ? 1 : 0;
  }
  return 0;
}

namespace {

// A gate that computes, with 0-based line indices. NOT gates carry in2 = -1.
struct ActiveGate {
  GateKind kind;
  int in1, in2, out;
};

// The gates that compute in a pass, in pass order. A gate is skipped when its output or an input
// it uses is 0; a number naming no line is treated the same way.
std::vector<ActiveGate> active_gates(const CircuitModel& m) {
  const int lines = static_cast<int>(m.line_z.size());
  auto usable = [&](int k) { return k >= 1 && k <= lines; };
  std::vector<ActiveGate> out;
  for (GateKind k : kAllGateKinds) {
    for (const GateRecord& g : m.gates(k)) {
      const bool two_inputs = k != GateKind::Not;
      if (g.out == 0 || g.in1 == 0 || (two_inputs && g.in2 == 0)) continue;
      if (!usable(g.out) || !usable(g.in1) || (two_inputs && !usable(g.in2))) continue;
      out.push_back({k, g.in1 - 1, two_inputs ? g.in2 - 1 : -1, g.out - 1});
    }
  }
  return out;
}

inline int compute(const ActiveGate& g, const std::vector<int>& z) {
  return gate_output(g.kind, z[g.in1], g.in2 < 0 ? 0 : z[g.in2]);
}

// One pass; true when it changed a value.
bool run_pass(const std::vector<ActiveGate>& gates, std::vector<int>& z) {
  bool changed = false;
  for (const ActiveGate& g : gates) {
    int v = compute(g, z);
    if (z[g.out] != v) {
      z[g.out] = v;
      changed = true;
    }
  }
  return changed;
}

// Dependency order of the gates (a gate after the writers of its inputs), or an empty vector
// when there is feedback, when a line has two writers, or when the longest chain is longer than
// the passes could settle. Only then do the settled values equal what the passes leave.
std::vector<int> settling_order(const std::vector<ActiveGate>& gates, std::size_t lines,
                                std::size_t pass_count) {
  const int n = static_cast<int>(gates.size());
  std::vector<int> writer(lines, -1);
  for (int i = 0; i < n; ++i) {
    if (writer[gates[i].out] != -1) return {};
    writer[gates[i].out] = i;
  }
  std::vector<int> pending(n, 0);
  std::vector<std::vector<int>> readers(n);
  for (int i = 0; i < n; ++i) {
    for (int in : {gates[i].in1, gates[i].in2}) {
      if (in < 0 || writer[in] < 0) continue;
      readers[writer[in]].push_back(i);
      ++pending[i];
    }
  }
  std::vector<int> order;
  order.reserve(n);
  std::vector<std::size_t> depth(n, 1);  // gates on the longest chain ending here
  for (int i = 0; i < n; ++i)
    if (pending[i] == 0) order.push_back(i);
  for (std::size_t head = 0; head < order.size(); ++head) {
    int g = order[head];
    if (depth[g] > pass_count) return {};
    for (int r : readers[g]) {
      if (depth[g] + 1 > depth[r]) depth[r] = depth[g] + 1;
      if (--pending[r] == 0) order.push_back(r);
    }
  }
  if (static_cast<int>(order.size()) != n) return {};  // a cycle
  return order;
}

}  // namespace

EvaluationReport evaluate(CircuitModel& m) {
  EvaluationReport report;
  report.pass_count = m.line.size() + 1;
  const std::vector<ActiveGate> gates = active_gates(m);
  if (gates.empty()) return report;
  std::vector<int>& z = m.line_z;

  // Without feedback every gate is final once the gates feeding it are.
  const std::vector<int> order = settling_order(gates, z.size(), report.pass_count);
  if (!order.empty()) {
    report.method = EvaluationReport::Method::Topological;
    for (int i : order) z[gates[i].out] = compute(gates[i], z);
    return report;
  }

  // With feedback: run the passes and watch for a repeated state (Brent's method). Only gate
  // outputs change, so a state is the values of the output lines. `saved` holds the state
  // `distance` passes back; when the current state equals it, the states repeat with that period
  // from then on, and the passes left over after whole periods are all that still matter.
  report.method = EvaluationReport::Method::Passes;
  auto snapshot = [&](std::vector<int>& s) {
    s.resize(gates.size());
    for (std::size_t i = 0; i < gates.size(); ++i) s[i] = z[gates[i].out];
  };
  auto equals = [&](const std::vector<int>& s) {
    for (std::size_t i = 0; i < gates.size(); ++i)
      if (s[i] != z[gates[i].out]) return false;
    return true;
  };
  std::vector<int> saved;
  snapshot(saved);
  std::size_t power = 1, distance = 1, done = 0;
  while (done < report.pass_count) {
    const bool changed = run_pass(gates, z);
    ++done;
    if (!changed) break;  // a fixed point: every later pass repeats this one
    if (equals(saved)) {
      std::size_t left = (report.pass_count - done) % distance;
      for (std::size_t i = 0; i < left; ++i) run_pass(gates, z);
      done += left;
      break;
    }
    if (power == distance) {
      snapshot(saved);
      power *= 2;
      distance = 0;
    }
    ++distance;
  }
  report.passes_run = done;
  return report;
}

}  // namespace lcs
