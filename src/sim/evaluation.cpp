#include "sim/evaluation.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <vector>

namespace lcs {

int gate_output(GateKind k, int p, int q) { return traits(k).rule(p, q); }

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
      const bool two_inputs = has_second_input(k);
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
  // For every line, the gates that read or write it (indices into gates): watch_list from
  // watch_begin[k] to watch_begin[k + 1].
  std::vector<std::size_t> watch_begin;
  std::vector<int> watch_list;
};

void index_watchers(Prepared& p) {
  p.watch_begin.assign(p.lines + 1, 0);
  auto each_line = [&](const ActiveGate& g, auto&& f) {
    f(g.in1);
    if (g.in2 >= 0 && g.in2 != g.in1) f(g.in2);
    if (g.out != g.in1 && g.out != g.in2) f(g.out);
  };
  for (const ActiveGate& g : p.gates) each_line(g, [&](int k) { ++p.watch_begin[k + 1]; });
  for (std::size_t k = 0; k < p.lines; ++k) p.watch_begin[k + 1] += p.watch_begin[k];
  p.watch_list.assign(p.watch_begin[p.lines], 0);
  std::vector<std::size_t> fill(p.watch_begin.begin(), p.watch_begin.end() - 1);
  for (std::size_t i = 0; i < p.gates.size(); ++i)
    each_line(p.gates[i], [&](int k) { p.watch_list[fill[k]++] = static_cast<int>(i); });
}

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
  index_watchers(p);
  p.plan = Plan{};
  if (!plan_gates(p.gates, p.lines, &p.plan)) {
    p.plan = Plan{};
    p.plan.role.assign(p.gates.size(), Role::Looping);
    p.plan.feedback = true;
  }
  return p;
}

// The passes, following the changes: a gate is computed again only when one of its lines (an
// input, or its output, which another writer may have changed) changed since it was last
// computed; any other gate would write the value its output already holds. A change made by the
// gate at position j is seen by the gates after j in the same pass and by the others (j itself
// included) in the next one, exactly as in the plain passes. So every pass leaves the values the
// plain pass leaves, and costs what changes in it rather than the size of the circuit.
//
// Settling gates need nothing special: once final, nothing they read changes. Trailing gates
// only run in the last passes that make them exact. Between the two, each pass is one fixed map
// of the values, so their sequence repeats: Brent's method finds the period (comparing states
// through a count of lines that differ from a saved state, kept up to date at every change), and
// the passes are skipped by whole periods.
void run_passes(const std::vector<ActiveGate>& gates, const std::vector<std::size_t>& watch_begin,
                const std::vector<int>& watch_list, const Plan& plan, std::size_t passes,
                std::vector<int>& z, EvaluationReport& report) {
  const std::size_t n = gates.size();
  const std::size_t settle_until = plan.settling_depth;
  const std::size_t trail_from = plan.trailing_depth < passes ? passes - plan.trailing_depth : 0;
  auto enabled = [&](std::size_t i, std::size_t pass) {
    return plan.role[i] != Role::Trailing || pass >= trail_from;
  };

  // Gates due in the pass being run (a min-heap of positions) and in the next one.
  using MinHeap = std::priority_queue<int, std::vector<int>, std::greater<int>>;
  std::vector<int> start;
  for (std::size_t i = 0; i < n; ++i)
    if (enabled(i, 0)) start.push_back(static_cast<int>(i));
  MinHeap now(std::greater<int>(), std::move(start));
  std::vector<int> next;
  std::vector<char> due_now(n, 0), due_next(n, 0);
  for (std::size_t i = 0; i < n; ++i) due_now[i] = enabled(i, 0);

  // Brent's method over the values: `saved` is the state `distance` passes back and `differ`
  // the number of lines whose value is not the saved one.
  std::vector<int> saved;
  std::size_t differ = 0, power = 1, distance = 1;
  bool detecting = false, skipped = false;

  std::size_t done = 0;
  while (done < passes) {
    if (done == trail_from && trail_from > 0) {
      for (std::size_t i = 0; i < n; ++i)
        if (plan.role[i] == Role::Trailing && !due_now[i]) {
          due_now[i] = 1;
          now.push(static_cast<int>(i));
        }
    }
    while (!now.empty()) {
      const int j = now.top();
      now.pop();
      due_now[j] = 0;
      ++report.gates_computed;
      const ActiveGate& g = gates[j];
      const int v = compute(g, z);
      if (z[g.out] == v) continue;
      if (detecting) differ = differ - (z[g.out] != saved[g.out]) + (v != saved[g.out]);
      z[g.out] = v;
      for (std::size_t w = watch_begin[g.out]; w < watch_begin[g.out + 1]; ++w) {
        const int r = watch_list[w];
        if (r > j) {
          if (!due_now[r] && enabled(r, done)) {
            due_now[r] = 1;
            now.push(r);
          }
        } else if (!due_next[r] && enabled(r, done + 1)) {
          due_next[r] = 1;
          next.push_back(r);
        }
      }
    }
    ++done;
    ++report.passes_run;
    for (int r : next) {
      due_next[r] = 0;
      due_now[r] = 1;
      now.push(r);
    }
    next.clear();
    if (now.empty()) {
      // Nothing changed that anything reads: every later pass repeats this one, until the
      // trailing gates are due.
      if (done >= trail_from) break;
      done = trail_from;
      continue;
    }
    if (skipped || done < settle_until || done >= trail_from) continue;
    if (detecting && differ == 0) {
      // The state `distance` passes back has come again: skip whole periods.
      done = trail_from - (trail_from - done) % distance;
      skipped = true;
      continue;
    }
    if (!detecting || power == distance) {
      saved = z;
      differ = 0;
      detecting = true;
      power *= 2;
      distance = 0;
    }
    ++distance;
  }
}

}  // namespace

EvaluationReport evaluate(CircuitModel& m) {
  EvaluationReport report;
  const std::size_t passes = m.line.size() + 1;
  report.pass_count = passes;
  const Prepared& prepared = prepare(m);
  const std::vector<ActiveGate>& gates = prepared.gates;
  if (gates.empty()) return report;
  std::vector<int>& z = m.line_z.edit();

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
  run_passes(gates, prepared.watch_begin, prepared.watch_list, plan, passes, z, report);
  return report;
}

}  // namespace lcs
