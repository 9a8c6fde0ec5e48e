#include "sim/evaluation.h"

#include <algorithm>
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

// How each gate takes part in the passes, from the gate graph (an edge from the writer of a line to
// every gate that reads it).
//  - Settling: no feedback reaches the gate. Its value is final after as many passes as the
//    longest chain of settling gates ending at it, and constant from then on.
//  - Looping: on a feedback loop, or between loops (fed by one, feeding one). Simulated in every
//    pass; once the settling gates are final these passes are a fixed map of the looping values,
//    so their sequence repeats.
//  - Trailing: fed by a loop, feeding none. Nothing else reads them, so they only need the last
//    passes: a trailing gate at depth j (the longest chain of trailing gates ending at it) is
//    exact after j passes whatever value it started from.
enum class Role { Settling, Looping, Trailing };

struct Plan {
  std::vector<Role> role;
  std::size_t settling_depth = 0;  // passes after which every settling gate is final
  std::size_t trailing_depth = 0;  // passes a trailing gate needs to be exact
  bool feedback = false;           // some gate is looping
  std::vector<int> settle_order;   // settling gates in dependency order
};

// Classifies the gates. Returns false when a line has two writers: the graph is then not one of
// dependencies, and every gate is simulated in every pass.
bool plan_gates(const std::vector<ActiveGate>& gates, std::size_t lines, Plan* plan) {
  const int n = static_cast<int>(gates.size());
  std::vector<int> writer(lines, -1);
  for (int i = 0; i < n; ++i) {
    if (writer[gates[i].out] != -1) return false;
    writer[gates[i].out] = i;
  }
  std::vector<std::vector<int>> readers(n), feeders(n);
  for (int i = 0; i < n; ++i) {
    for (int in : {gates[i].in1, gates[i].in2}) {
      if (in < 0 || writer[in] < 0) continue;
      readers[writer[in]].push_back(i);
      feeders[i].push_back(writer[in]);
    }
  }
  // Peeling from the inputs removes exactly the gates that no loop feeds; peeling from the ends
  // removes exactly the gates that feed no loop.
  std::vector<int> pending(n);
  std::vector<std::size_t> depth(n, 1);
  std::vector<bool> settling(n, false), feeds_loop(n, true);
  for (int i = 0; i < n; ++i) pending[i] = static_cast<int>(feeders[i].size());
  for (int i = 0; i < n; ++i)
    if (pending[i] == 0) plan->settle_order.push_back(i);
  for (std::size_t head = 0; head < plan->settle_order.size(); ++head) {
    const int g = plan->settle_order[head];
    settling[g] = true;
    plan->settling_depth = std::max(plan->settling_depth, depth[g]);
    for (int r : readers[g]) {
      depth[r] = std::max(depth[r], depth[g] + 1);
      if (--pending[r] == 0) plan->settle_order.push_back(r);
    }
  }
  std::vector<int> from_ends;
  for (int i = 0; i < n; ++i) {
    pending[i] = static_cast<int>(readers[i].size());
    if (pending[i] == 0) from_ends.push_back(i);
  }
  for (std::size_t head = 0; head < from_ends.size(); ++head) {
    const int g = from_ends[head];
    feeds_loop[g] = false;
    for (int f : feeders[g])
      if (--pending[f] == 0) from_ends.push_back(f);
  }
  plan->role.assign(n, Role::Looping);
  for (int i = 0; i < n; ++i) {
    if (settling[i])
      plan->role[i] = Role::Settling;
    else if (!feeds_loop[i])
      plan->role[i] = Role::Trailing;
    else
      plan->feedback = true;
  }
  // Trailing depths, in dependency order (the reverse of the order of peeling from the ends).
  std::vector<std::size_t> tdepth(n, 0);
  for (auto it = from_ends.rbegin(); it != from_ends.rend(); ++it) {
    const int g = *it;
    if (plan->role[g] != Role::Trailing) continue;
    std::size_t d = 1;
    for (int f : feeders[g])
      if (plan->role[f] == Role::Trailing) d = std::max(d, tdepth[f] + 1);
    tdepth[g] = d;
    plan->trailing_depth = std::max(plan->trailing_depth, d);
  }
  return true;
}

// The computing gates and their plan depend only on the gate records and the number of lines,
// which stay the same from one toggle to the next: they are kept from the last evaluation and
// made again only when those differ. The values never depend on what is kept.
struct Prepared {
  bool valid = false;
  std::size_t lines = 0;
  std::vector<int> wiring;  // in1, in2, out of every record of every kind, in pass order
  std::size_t records[kGateKinds] = {};
  std::vector<ActiveGate> gates;
  Plan plan;
};

bool same_wiring(const CircuitModel& m, const Prepared& p) {
  if (!p.valid || p.lines != m.line_z.size()) return false;
  std::size_t i = 0;
  for (GateKind k : kAllGateKinds) {
    const GateList& list = m.gates(k);
    if (list.size() != p.records[index_of(k)]) return false;
    for (const GateRecord& g : list) {
      if (g.in1 != p.wiring[i] || g.in2 != p.wiring[i + 1] || g.out != p.wiring[i + 2])
        return false;
      i += 3;
    }
  }
  return true;
}

const Prepared& prepare(const CircuitModel& m) {
  thread_local Prepared p;
  if (same_wiring(m, p)) return p;
  p.valid = true;
  p.lines = m.line_z.size();
  p.wiring.clear();
  for (GateKind k : kAllGateKinds) {
    const GateList& list = m.gates(k);
    p.records[index_of(k)] = list.size();
    for (const GateRecord& g : list) p.wiring.insert(p.wiring.end(), {g.in1, g.in2, g.out});
  }
  p.gates = active_gates(m);
  p.plan = Plan{};
  if (!plan_gates(p.gates, p.lines, &p.plan)) {
    p.plan = Plan{};
    p.plan.role.assign(p.gates.size(), Role::Looping);
    p.plan.feedback = true;
  }
  return p;
}

}  // namespace

EvaluationReport evaluate(CircuitModel& m) {
  EvaluationReport report;
  const std::size_t passes = m.line.size() + 1;
  report.pass_count = passes;
  const Prepared& prepared = prepare(m);
  const std::vector<ActiveGate>& gates = prepared.gates;
  if (gates.empty()) return report;
  std::vector<int>& z = m.line_z;

  // Without feedback every gate is final once the gates feeding it are, and the passes suffice
  // for the longest chain: one sweep in dependency order leaves the same values.
  const Plan& kept = prepared.plan;
  if (!kept.feedback && kept.settling_depth <= passes) {
    report.method = EvaluationReport::Method::Topological;
    for (int i : kept.settle_order) z[gates[i].out] = compute(gates[i], z);
    return report;
  }
  Plan plan = kept;
  if (!plan.feedback) {  // a chain longer than the passes (only in a damaged model)
    plan.role.assign(gates.size(), Role::Looping);
    plan.settling_depth = plan.trailing_depth = 0;
  }
  report.method = EvaluationReport::Method::Passes;

  // The passes, each over the gates it needs, in pass order: settling gates only until they are
  // final, trailing gates only in the last passes that make them exact.
  const std::size_t settle_until = plan.settling_depth;
  const std::size_t trail_from = plan.trailing_depth < passes ? passes - plan.trailing_depth : 0;
  auto select = [&](bool with_settling, bool with_trailing) {
    std::vector<ActiveGate> out;
    for (std::size_t i = 0; i < gates.size(); ++i) {
      const Role r = plan.role[i];
      if (r == Role::Looping || (with_settling && r == Role::Settling) ||
          (with_trailing && r == Role::Trailing))
        out.push_back(gates[i]);
    }
    return out;
  };
  const std::vector<ActiveGate> looping = select(false, false);
  std::vector<ActiveGate> mixed[2][2];
  auto list_for = [&](bool with_settling, bool with_trailing) -> const std::vector<ActiveGate>& {
    std::vector<ActiveGate>& l = mixed[with_settling][with_trailing];
    if (l.empty()) l = select(with_settling, with_trailing);
    return l;
  };

  // Looping-only passes between settle_until and trail_from are one fixed map of the looping
  // values. Brent's method finds a repeat: `saved` holds the state `distance` passes back; once
  // the current state equals it, the states repeat with that period, and only the passes left
  // over after whole periods still matter. A pass that changes nothing is a period of one.
  auto run_looping = [&](std::size_t done, std::size_t end) {
    std::vector<int> saved(looping.size());
    auto snapshot = [&] {
      for (std::size_t i = 0; i < looping.size(); ++i) saved[i] = z[looping[i].out];
    };
    auto repeats = [&] {
      for (std::size_t i = 0; i < looping.size(); ++i)
        if (saved[i] != z[looping[i].out]) return false;
      return true;
    };
    snapshot();
    std::size_t power = 1, distance = 1;
    while (done < end) {
      const bool changed = run_pass(looping, z);
      ++done;
      ++report.passes_run;
      if (!changed) return end;
      if (repeats()) {
        const std::size_t left = (end - done) % distance;
        for (std::size_t i = 0; i < left; ++i) run_pass(looping, z);
        report.passes_run += left;
        return end;
      }
      if (power == distance) {
        snapshot();
        power *= 2;
        distance = 0;
      }
      ++distance;
    }
    return done;
  };

  std::size_t done = 0;
  while (done < passes) {
    const bool with_settling = done < settle_until;
    const bool with_trailing = done >= trail_from;
    if (!with_settling && !with_trailing) {
      done = run_looping(done, trail_from);
      continue;
    }
    const bool changed = run_pass(list_for(with_settling, with_trailing), z);
    ++done;
    ++report.passes_run;
    if (!changed) {
      // Nothing that this pass computed changed, and nothing else could have: every later pass
      // of the same gates repeats it. Trailing gates may still be due.
      if (with_trailing) break;
      done = std::max(done, trail_from);
    }
  }
  return report;
}

}  // namespace lcs
