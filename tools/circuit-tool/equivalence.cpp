#include "equivalence.h"

#include <tsl/robin_map.h>

#include <algorithm>
#include <array>
#include <cadical.hpp>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace lcs::tool {

namespace {

// A gate of kind k as a gate of the function, without its inputs: the operation and inversion of
// its row in the kinds' table.
LogicFunction::Gate gate_of_kind(GateKind k) {
  LogicFunction::Gate g;
  switch (traits(k).op) {
    case GateOp::First:
      g.op = LogicFunction::Op::Buf;
      break;
    case GateOp::Or:
      g.op = LogicFunction::Op::Or;
      break;
    case GateOp::Xor:
      g.op = LogicFunction::Op::Xor;
      break;
    case GateOp::And:
      g.op = LogicFunction::Op::And;
      break;
  }
  g.negate = traits(k).inverted;
  return g;
}

}  // namespace

LogicFunction function_of(const CompiledCircuit& c) {
  LogicFunction f;
  f.inputs = static_cast<int>(c.input_lines.size());
  int lines = 0;
  for (int k : c.input_lines) lines = std::max(lines, k);
  for (const CompiledCircuit::Op& op : c.order)
    lines = std::max({lines, op.in1 + 1, op.in2 + 1, op.out + 1});
  for (int k : c.lamp_lines) lines = std::max(lines, k);
  for (int k : c.input_lines) f.input_names.push_back(std::to_string(k));
  // A line that no computing gate drives and no button sets keeps the 0 it was opened with.
  std::vector<int> signal(static_cast<size_t>(lines), 0);
  for (size_t i = 0; i < c.input_lines.size(); ++i)
    signal[c.input_lines[i] - 1] = static_cast<int>(i) + 1;
  for (const CompiledCircuit::Op& op : c.order) {
    LogicFunction::Gate g = gate_of_kind(op.kind);
    g.ins.push_back(signal[op.in1]);
    if (has_second_input(op.kind)) g.ins.push_back(signal[op.in2]);
    f.gates.push_back(std::move(g));
    signal[op.out] = f.inputs + static_cast<int>(f.gates.size());
  }
  for (size_t i = 0; i < c.lamp_lines.size(); ++i) {
    f.outputs.push_back(c.lamp_lines[i] ? signal[c.lamp_lines[i] - 1] : 0);
    f.output_names.push_back("lamp " + std::to_string(c.lamps[i]));
  }
  return f;
}

LogicFunction function_of(const BenchNetlist& n) {
  LogicFunction f;
  f.inputs = static_cast<int>(n.inputs.size());
  std::vector<int> signal(n.names.size(), 0);  // per name
  for (size_t i = 0; i < n.inputs.size(); ++i) {
    signal[n.inputs[i]] = static_cast<int>(i) + 1;
    f.input_names.push_back(n.input_name(i));
  }
  constexpr std::uint32_t kNoGate = ~std::uint32_t{0};
  std::vector<std::uint32_t> gate_of(n.names.size(), kNoGate);  // per name
  for (size_t i = 0; i < n.gates.size(); ++i)
    gate_of[n.gates[i].out] = static_cast<std::uint32_t>(i);
  f.gates.reserve(n.gates.size());

  // Gates after their drivers: a depth-first walk (the netlist is checked to have no loop).
  std::vector<char> done(n.gates.size(), 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
  for (size_t root = 0; root < n.gates.size(); ++root) {
    stack.assign(1, {static_cast<std::uint32_t>(root), 0});
    while (!stack.empty()) {
      auto& [g, next] = stack.back();
      if (done[g]) {
        stack.pop_back();
        continue;
      }
      const BenchGate& bg = n.gates[g];
      if (next < bg.in_count) {
        const std::uint32_t d = gate_of[n.fanins[bg.first_in + next++]];
        if (d != kNoGate && !done[d]) stack.emplace_back(d, 0);
        continue;
      }
      LogicFunction::Gate lg;
      switch (bg.type) {
        case BenchType::And:
        case BenchType::Nand:
          lg.op = LogicFunction::Op::And;
          break;
        case BenchType::Or:
        case BenchType::Nor:
          lg.op = LogicFunction::Op::Or;
          break;
        case BenchType::Xor:
        case BenchType::Xnor:
          lg.op = LogicFunction::Op::Xor;
          break;
        case BenchType::Not:
          lg.op = LogicFunction::Op::Not;
          break;
        case BenchType::Buf:  // and the constants: signal 0 or its negation
        case BenchType::Vdd:
        case BenchType::Gnd:
          lg.op = LogicFunction::Op::Buf;
          break;
      }
      lg.negate = bg.type == BenchType::Nand || bg.type == BenchType::Nor ||
                  bg.type == BenchType::Xnor || bg.type == BenchType::Vdd;
      for (NetId in : n.ins(bg)) lg.ins.push_back(signal[in]);
      if (bg.in_count == 0) lg.ins.push_back(0);
      f.gates.push_back(std::move(lg));
      signal[bg.out] = f.inputs + static_cast<int>(f.gates.size());
      done[g] = 1;
      stack.pop_back();
    }
  }
  for (size_t o = 0; o < n.outputs.size(); ++o) {
    f.outputs.push_back(signal[n.outputs[o]]);
    f.output_names.push_back(n.output_name(o));
  }
  return f;
}

std::vector<std::uint8_t> evaluate_function(const LogicFunction& f,
                                            const std::vector<std::uint8_t>& inputs) {
  std::vector<std::uint8_t> v(1 + f.inputs + f.gates.size(), 0);
  for (int i = 0; i < f.inputs; ++i) v[1 + i] = inputs[i] & 1;
  for (size_t g = 0; g < f.gates.size(); ++g) {
    const LogicFunction::Gate& gate = f.gates[g];
    std::uint8_t r = v[gate.ins[0]];
    for (size_t k = 1; k < gate.ins.size(); ++k) {
      std::uint8_t x = v[gate.ins[k]];
      if (gate.op == LogicFunction::Op::And)
        r &= x;
      else if (gate.op == LogicFunction::Op::Or)
        r |= x;
      else
        r ^= x;
    }
    if (gate.op == LogicFunction::Op::Not) r ^= 1;
    if (gate.negate) r ^= 1;
    v[1 + f.inputs + g] = r;
  }
  std::vector<std::uint8_t> out;
  for (int s : f.outputs) out.push_back(v[s]);
  return out;
}

namespace {

// An and-inverter graph. A literal is 2 * node + complement; node 0 is the constant 0, so literal
// 0 is false and literal 1 is true. Nodes come after their fan-ins.
class Aig {
 public:
  Aig() : fanin_(1, {0, 0}), input_(1, false) {}

  std::uint32_t input() {
    fanin_.push_back({0, 0});
    input_.push_back(true);
    return lit(static_cast<std::uint32_t>(fanin_.size() - 1));
  }
  std::uint32_t land(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    if (a == 0) return 0;
    if (a == 1) return b;
    if (a == b) return a;
    if ((a ^ 1) == b) return 0;
    const std::uint64_t key = (std::uint64_t{a} << 32) | b;
    auto [it, fresh] = table_.emplace(key, static_cast<std::uint32_t>(fanin_.size()));
    if (fresh) {
      fanin_.push_back({a, b});
      input_.push_back(false);
    }
    return lit(it->second);
  }
  std::uint32_t lor(std::uint32_t a, std::uint32_t b) { return land(a ^ 1, b ^ 1) ^ 1; }
  std::uint32_t lxor(std::uint32_t a, std::uint32_t b) {
    return lor(land(a, b ^ 1), land(a ^ 1, b));
  }
  void reserve(size_t nodes) {
    fanin_.reserve(nodes);
    input_.reserve(nodes);
    table_.reserve(nodes);
  }

  size_t size() const { return fanin_.size(); }
  bool is_input(size_t node) const { return input_[node]; }
  const std::array<std::uint32_t, 2>& fanin(size_t node) const { return fanin_[node]; }
  static std::uint32_t lit(std::uint32_t node) { return node << 1; }

 private:
  std::vector<std::array<std::uint32_t, 2>> fanin_;
  std::vector<bool> input_;
  // The keys' low bits repeat (the second fan-in), and the table's size is a power of two: the
  // hash mixes every bit in, or probing degenerates.
  struct Mix {
    size_t operator()(std::uint64_t k) const {
      k ^= k >> 33;
      k *= 0xff51afd7ed558ccdULL;
      k ^= k >> 33;
      return static_cast<size_t>(k);
    }
  };
  tsl::robin_map<std::uint64_t, std::uint32_t, Mix> table_;
};

// Output literals of a function built into the graph over the given input literals.
std::vector<std::uint32_t> build(Aig& g, const LogicFunction& f,
                                 const std::vector<std::uint32_t>& inputs) {
  std::vector<std::uint32_t> s(1 + f.inputs + f.gates.size(), 0);
  for (int i = 0; i < f.inputs; ++i) s[1 + i] = inputs[i];
  std::vector<std::uint32_t> ins;
  for (size_t k = 0; k < f.gates.size(); ++k) {
    const LogicFunction::Gate& gate = f.gates[k];
    ins.clear();
    for (int x : gate.ins) ins.push_back(s[x]);
    // Balanced, as the importer draws gates with many inputs.
    while (ins.size() > 1) {
      std::vector<std::uint32_t> next;
      for (size_t i = 0; i + 1 < ins.size(); i += 2) {
        if (gate.op == LogicFunction::Op::And)
          next.push_back(g.land(ins[i], ins[i + 1]));
        else if (gate.op == LogicFunction::Op::Or)
          next.push_back(g.lor(ins[i], ins[i + 1]));
        else
          next.push_back(g.lxor(ins[i], ins[i + 1]));
      }
      if (ins.size() % 2) next.push_back(ins.back());
      ins.swap(next);
    }
    std::uint32_t r = ins[0];
    if (gate.op == LogicFunction::Op::Not) r ^= 1;
    if (gate.negate) r ^= 1;
    s[1 + f.inputs + k] = r;
  }
  std::vector<std::uint32_t> out;
  for (int x : f.outputs) out.push_back(s[x]);
  return out;
}

constexpr std::uint64_t kOnes = ~std::uint64_t{0};

// Simulation values of every node, `words` 64-bit words per node (node n at n * words); the
// inputs' words in input order, `words` each.
std::vector<std::uint64_t> simulate(const Aig& g, const std::vector<std::uint64_t>& input_words,
                                    size_t words) {
  std::vector<std::uint64_t> v(g.size() * words, 0);
  size_t next_input = 0;
  for (size_t n = 1; n < g.size(); ++n) {
    std::uint64_t* out = &v[n * words];
    if (g.is_input(n)) {
      std::copy_n(&input_words[next_input++ * words], words, out);
      continue;
    }
    const auto& f = g.fanin(n);
    const std::uint64_t* a = &v[(f[0] >> 1) * words];
    const std::uint64_t* b = &v[(f[1] >> 1) * words];
    const std::uint64_t ma = (f[0] & 1) ? kOnes : 0;
    const std::uint64_t mb = (f[1] & 1) ? kOnes : 0;
    for (size_t w = 0; w < words; ++w) out[w] = (a[w] ^ ma) & (b[w] ^ mb);
  }
  return v;
}

// The cones of a graph in a SAT solver, each node encoded (Tseitin) the first time a query needs
// it, so that a query costs the solver only what its two nodes depend on. reset() starts over
// with an empty solver: a solver that grew large makes every satisfiable query pay for a full
// assignment of all it holds.
class ConeSolver {
 public:
  ConeSolver(const Aig& g, CaDiCaL::Terminator* stop) : g_(g), stop_(stop) { reset(); }
  ConeSolver(const ConeSolver&) = delete;
  ConeSolver& operator=(const ConeSolver&) = delete;
  ~ConeSolver() {
    if (s_) s_->disconnect_terminator();
  }

  void reset() {
    if (s_) s_->disconnect_terminator();
    s_ = std::make_unique<CaDiCaL::Solver>();
    // Many small queries: inprocessing costs more than it gains on them.
    s_->configure("plain");
    s_->set("lucky", 0);
    s_->connect_terminator(stop_);
    var_.assign(g_.size(), 0);
    vars_ = 0;
  }
  int vars() const { return vars_; }

  // 10: the two literals can differ (the model then holds the vector), 20: they never do, 0: the
  // conflict budget (negative: none) or the terminator stopped it first.
  int differ(std::uint32_t a, std::uint32_t b, int conflicts) {
    const int x = lit(a), y = lit(b);
    const int d = ++vars_;
    clause({-d, x, y});
    clause({-d, -x, -y});
    s_->assume(d);
    s_->limit("conflicts", conflicts);
    last_ = s_->solve();
    return last_;
  }
  // After differ gave 10: the value of input i (counted from 0); an input outside the cones is
  // free, and gets `otherwise`.
  bool input_value(int i, bool otherwise) const {
    const int v = var_[static_cast<size_t>(i) + 1];
    return v ? s_->val(v) > 0 : otherwise;
  }
  // After the model is read: the two literals are equal from now on (proved), or the last query
  // is done with (its selector turned off).
  void retire_query() { clause({-vars_}); }
  void equal(std::uint32_t a, std::uint32_t b) {
    const int x = lit(a), y = lit(b);
    clause({-x, y});
    clause({x, -y});
  }

 private:
  int lit(std::uint32_t l) {
    encode(l >> 1);
    const int v = var_[l >> 1];
    return (l & 1) ? -v : v;
  }
  void encode(size_t node) {
    if (var_.size() < g_.size()) var_.resize(g_.size(), 0);
    if (var_[node]) return;
    stack_.push_back(node);
    while (!stack_.empty()) {
      const size_t m = stack_.back();
      if (var_[m]) {
        stack_.pop_back();
        continue;
      }
      if (m == 0 || g_.is_input(m)) {
        var_[m] = ++vars_;
        if (m == 0) clause({-var_[m]});
        stack_.pop_back();
        continue;
      }
      const auto& f = g_.fanin(m);
      const size_t a = f[0] >> 1, b = f[1] >> 1;
      if (!var_[a] || !var_[b]) {
        if (!var_[a]) stack_.push_back(a);
        if (!var_[b]) stack_.push_back(b);
        continue;
      }
      var_[m] = ++vars_;
      const int la = (f[0] & 1) ? -var_[a] : var_[a], lb = (f[1] & 1) ? -var_[b] : var_[b];
      clause({-var_[m], la});
      clause({-var_[m], lb});
      clause({var_[m], -la, -lb});
      stack_.pop_back();
    }
  }
  void clause(std::initializer_list<int> lits) {
    for (int l : lits) s_->add(l);
    s_->add(0);
  }

  const Aig& g_;
  CaDiCaL::Terminator* stop_;
  std::unique_ptr<CaDiCaL::Solver> s_;
  std::vector<int> var_;
  std::vector<size_t> stack_;
  int vars_ = 0;
  int last_ = 0;
};

// Whether two literals are the same function of a small cut common to both: a proof without
// the solver for what rewriting changed locally. The cut grows from the two nodes towards the
// inputs, the latest node first, while it has at most kLeaves leaves; then both are computed as
// truth tables over it. Equal tables prove the literals equal; unequal ones prove nothing (the
// leaves may be related).
bool locally_equal(const Aig& g, std::uint32_t x, std::uint32_t y) {
  constexpr size_t kLeaves = 8, kInner = 64, kTable = (size_t{1} << kLeaves) / 64;
  const std::uint32_t nx = x >> 1, ny = y >> 1;
  if (nx == 0 || ny == 0 || nx == ny) return false;
  std::array<std::uint32_t, kLeaves> leaf{};
  std::array<std::uint32_t, kInner> inner{};
  std::array<std::uint32_t, kLeaves + 2> open{};  // a max-heap of nodes still to expand
  size_t leaves = 0, inners = 0, opens = 0;
  auto held = [&](std::uint32_t m) {
    return std::find(leaf.begin(), leaf.begin() + leaves, m) != leaf.begin() + leaves ||
           std::find(open.begin(), open.begin() + opens, m) != open.begin() + opens;
  };
  open[opens++] = std::max(nx, ny);
  open[opens++] = std::min(nx, ny);
  while (opens > 0) {
    std::pop_heap(open.begin(), open.begin() + opens);
    const std::uint32_t m = open[--opens];
    const auto& f = g.fanin(m);
    const std::uint32_t a = f[0] >> 1, b = f[1] >> 1;
    const size_t fresh = (held(a) ? 0 : 1) + (a != b && !held(b) ? 1 : 0);
    if (g.is_input(m) || a == 0 || inners == kInner || leaves + opens + fresh > kLeaves) {
      if (leaves == kLeaves) return false;
      leaf[leaves++] = m;
      continue;
    }
    inner[inners++] = m;
    for (std::uint32_t c : {a, b})
      if (!held(c)) {
        open[opens++] = c;
        std::push_heap(open.begin(), open.begin() + opens);
      }
  }
  // Truth tables: leaf i is variable i; inner nodes from the inputs' side up.
  std::array<std::array<std::uint64_t, kTable>, kLeaves + kInner> table{};
  auto at = [&](std::uint32_t m) -> std::array<std::uint64_t, kTable>& {
    const size_t i = std::find(leaf.begin(), leaf.begin() + leaves, m) - leaf.begin();
    if (i < leaves) return table[i];
    return table[kLeaves + (std::find(inner.begin(), inner.begin() + inners, m) - inner.begin())];
  };
  for (size_t i = 0; i < leaves; ++i)
    for (size_t w = 0; w < kTable; ++w) {
      std::uint64_t v = 0;
      for (size_t bit = 0; bit < 64; ++bit)
        if (((w * 64 + bit) >> i) & 1) v |= std::uint64_t{1} << bit;
      table[i][w] = v;
    }
  for (size_t k = inners; k-- > 0;) {
    const auto& f = g.fanin(inner[k]);
    const auto& ta = at(f[0] >> 1);
    const auto& tb = at(f[1] >> 1);
    auto& t = table[kLeaves + k];
    const std::uint64_t ma = (f[0] & 1) ? kOnes : 0, mb = (f[1] & 1) ? kOnes : 0;
    for (size_t w = 0; w < kTable; ++w) t[w] = (ta[w] ^ ma) & (tb[w] ^ mb);
  }
  const auto& tx = at(nx);
  const auto& ty = at(ny);
  const std::uint64_t flip = ((x ^ y) & 1) ? kOnes : 0;
  for (size_t w = 0; w < kTable; ++w)
    if (tx[w] != (ty[w] ^ flip)) return false;
  return true;
}

// Candidate classes: nodes that simulation has not told apart, up to complement. Members of a
// class are in ascending node order; the first active one is the class's representative, and
// every later one a candidate to be proved equal to it. A node leaves its class (class -1) when
// it is merged; the lists drop such nodes when they are next refined.
class Classes {
 public:
  // From the simulation values, `words` words per node; phase[n]: node n's value on the first
  // vector, by which signatures are compared up to complement.
  Classes(const std::vector<std::uint64_t>& sim, size_t words, size_t nodes,
          const std::vector<std::uint8_t>& phase)
      : class_(nodes, -1), phase_(phase) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(nodes);
    for (size_t n = 0; n < nodes; ++n) {
      const std::uint64_t m = phase[n] ? kOnes : 0;
      std::uint64_t h = 0x9e3779b97f4a7c15ULL;
      for (size_t w = 0; w < words; ++w) {
        h = (h ^ (sim[n * words + w] ^ m)) * 0x100000001b3ULL;
        h ^= h >> 29;
      }
      keyed[n] = {h, static_cast<std::uint32_t>(n)};
    }
    std::sort(keyed.begin(), keyed.end());
    auto same = [&](std::uint32_t x, std::uint32_t y) {
      const std::uint64_t m = (phase[x] != phase[y]) ? kOnes : 0;
      for (size_t w = 0; w < words; ++w)
        if ((sim[x * words + w] ^ sim[y * words + w]) != m) return false;
      return true;
    };
    for (size_t i = 0; i < nodes;) {
      size_t j = i + 1;
      while (j < nodes && keyed[j].first == keyed[i].first) ++j;
      // A hash collision (signatures unequal) just leaves a node out: it is never a candidate.
      std::vector<std::uint32_t> group{keyed[i].second};
      for (size_t k = i + 1; k < j; ++k)
        if (same(keyed[i].second, keyed[k].second)) group.push_back(keyed[k].second);
      if (group.size() > 1) add(std::move(group));
      i = j;
    }
  }

  int of(size_t n) const { return class_[n]; }
  std::uint32_t representative(int c) const {
    for (std::uint32_t m : members_[c])
      if (class_[m] == c) return m;
    return 0;
  }
  void leave(size_t n) { class_[n] = -1; }
  bool empty() const { return live_ == 0; }

  // Splits every class by one word of values per node (node n at values[n]).
  void refine(const std::vector<std::uint64_t>& values) {
    const size_t count = members_.size();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
    for (size_t c = 0; c < count; ++c) {
      std::vector<std::uint32_t>& list = members_[c];
      if (list.empty()) continue;
      keyed.clear();
      for (std::uint32_t m : list)
        if (class_[m] == static_cast<int>(c))
          keyed.emplace_back(values[m] ^ (phase_[m] ? kOnes : 0), m);
      bool split = false;
      for (const auto& k : keyed) split |= k.first != keyed[0].first;
      if (!split && keyed.size() > 1) {
        if (keyed.size() != list.size()) {
          list.clear();
          for (const auto& k : keyed) list.push_back(k.second);
        }
        continue;
      }
      for (const auto& k : keyed) class_[k.second] = -1;
      list.clear();
      std::vector<std::uint32_t>().swap(list);
      --live_;
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      for (size_t i = 0; i < keyed.size();) {
        size_t j = i + 1;
        while (j < keyed.size() && keyed[j].first == keyed[i].first) ++j;
        if (j - i > 1) {
          std::vector<std::uint32_t> group;
          for (size_t k = i; k < j; ++k) group.push_back(keyed[k].second);
          add(std::move(group));
        }
        i = j;
      }
    }
  }

 private:
  void add(std::vector<std::uint32_t> group) {
    std::sort(group.begin(), group.end());
    for (std::uint32_t m : group) class_[m] = static_cast<int>(members_.size());
    members_.push_back(std::move(group));
    ++live_;
  }

  std::vector<int> class_;
  std::vector<std::vector<std::uint32_t>> members_;
  const std::vector<std::uint8_t>& phase_;
  size_t live_ = 0;
};

// Stops the solver at the deadline, or when the caller says stop.
class StopTerminator : public CaDiCaL::Terminator {
 public:
  explicit StopTerminator(const EquivalenceOptions& o) : o_(o) {}
  bool terminate() override { return passed(); }
  bool passed() const {
    return (o_.deadline && std::chrono::steady_clock::now() >= *o_.deadline) ||
           (o_.stop && o_.stop());
  }

 private:
  const EquivalenceOptions& o_;
};

}  // namespace

EquivalenceResult check_equivalence(const LogicFunction& a, const LogicFunction& b,
                                    const EquivalenceOptions& options) {
  EquivalenceResult result;
  const int inputs = a.inputs;
  StopTerminator time_up(options);
  auto progress = [&](const char* phase, size_t done, size_t total) {
    if (options.progress) options.progress({phase, done, total});
  };

  // Both functions over shared inputs, structurally hashed together.
  Aig g;
  {
    // AND nodes at most: k - 1 for an AND or OR of k inputs, three times that for an XOR.
    size_t ands = 0;
    for (const LogicFunction* f : {&a, &b})
      for (const auto& gate : f->gates)
        if (gate.ins.size() > 1)
          ands += (gate.ins.size() - 1) * (gate.op == LogicFunction::Op::Xor ? 3 : 1);
    g.reserve(1 + static_cast<size_t>(inputs) + ands);
  }
  std::vector<std::uint32_t> in;
  for (int i = 0; i < inputs; ++i) in.push_back(g.input());
  const std::vector<std::uint32_t> oa = build(g, a, in), ob = build(g, b, in);
  const size_t outputs = oa.size();
  const size_t nodes = g.size();

  // A vector on which the two are said to differ: the answer when the functions themselves,
  // evaluated apart from the graph, differ on it. Anything else would be a fault of the engine.
  auto different = [&](std::vector<std::uint8_t> vec) -> bool {
    std::vector<std::uint8_t> x = evaluate_function(a, vec), y = evaluate_function(b, vec);
    if (x == y) return false;
    result.equivalent = false;
    result.a_out = std::move(x);
    result.b_out = std::move(y);
    result.vector = std::move(vec);
    return true;
  };
  auto vector_of_bit = [&](const std::vector<std::uint64_t>& input_words, size_t words, size_t w,
                           int bit) {
    std::vector<std::uint8_t> vec(inputs);
    for (int i = 0; i < inputs; ++i) vec[i] = (input_words[i * words + w] >> bit) & 1;
    return vec;
  };
  // An output pair that differs on some bit of the simulation values (`words` per node): the
  // answer, once checked.
  auto difference_in = [&](const std::vector<std::uint64_t>& sim,
                           const std::vector<std::uint64_t>& input_words, size_t words) {
    for (size_t o = 0; o < outputs; ++o)
      for (size_t w = 0; w < words; ++w) {
        const std::uint64_t x = sim[(oa[o] >> 1) * words + w] ^ ((oa[o] & 1) ? kOnes : 0);
        const std::uint64_t y = sim[(ob[o] >> 1) * words + w] ^ ((ob[o] & 1) ? kOnes : 0);
        if (std::uint64_t d = x ^ y)
          if (different(vector_of_bit(input_words, words, w, __builtin_ctzll(d)))) return true;
      }
    return false;
  };

  bool all_same = true;
  for (size_t i = 0; i < outputs; ++i) all_same &= oa[i] == ob[i];
  if (all_same) {
    result.equivalent = true;
    return result;
  }

  progress("simulating", 0, 1);
  // Random simulation, with a fixed seed so that answers repeat; few inputs are enumerated whole.
  // Large graphs get fewer words a node (at most 16 MB in all): filling more costs more than the
  // classes it splits save.
  const size_t words = std::clamp<size_t>((size_t{1} << 21) / nodes, 8, 64);
  std::vector<std::uint64_t> words_in(static_cast<size_t>(inputs) * words);
  std::mt19937_64 rng(0x5eed);
  for (int i = 0; i < inputs; ++i)
    for (size_t w = 0; w < words; ++w) {
      std::uint64_t x = 0;
      if (inputs <= 12) {
        for (int bit = 0; bit < 64; ++bit)
          if (((w * 64 + bit) >> i) & 1) x |= std::uint64_t{1} << bit;
      } else {
        x = rng();
      }
      words_in[i * words + w] = x;
    }
  std::vector<std::uint8_t> phase(nodes);
  std::optional<Classes> classes;
  {
    const std::vector<std::uint64_t> sim = simulate(g, words_in, words);
    if (difference_in(sim, words_in, words)) return result;
    for (size_t n = 0; n < nodes; ++n) phase[n] = sim[n * words] & 1;
    classes.emplace(sim, words, nodes, phase);
  }

  // Output pairs proved equal so far, by any phase.
  std::vector<std::uint8_t> proved(outputs, 0);
  for (size_t o = 0; o < outputs; ++o) proved[o] = oa[o] == ob[o];
  auto undecided = [&] {
    result.undecided = true;
    result.output_proved = proved;
    return result;
  };
  result.proved_by_sat = true;

  // A counterexample of a query, as 64 vectors: the vector itself, and 63 neighbours that each
  // flip one input, simulated over the whole graph. Classes split by them; an output pair that
  // differs on one of them is the answer.
  std::vector<std::uint64_t> cex_in(static_cast<size_t>(inputs));
  auto counterexample = [&](const ConeSolver& s) -> bool {
    for (int i = 0; i < inputs; ++i) {
      const std::uint64_t r = rng();
      cex_in[i] = s.input_value(i, r & 1) ? kOnes : 0;
    }
    for (int bit = 1; bit < 64 && inputs > 0; ++bit)
      cex_in[rng() % static_cast<std::uint64_t>(inputs)] ^= std::uint64_t{1} << bit;
    const std::vector<std::uint64_t> v = simulate(g, cex_in, 1);
    if (difference_in(v, cex_in, 1)) return true;
    classes->refine(v);
    return false;
  };

  // Outputs asked directly, up to the solver's first conflict: a one-gate change that simulation
  // missed usually shows here at once. A larger budget costs much on deep circuits, where every
  // conflict comes after nearly a full assignment of the cone.
  {
    ConeSolver s(g, &time_up);
    for (size_t o = 0; o < outputs; ++o) {
      if (proved[o]) continue;
      progress("trying outputs", o, outputs);
      if (time_up.passed()) return undecided();
      const int r = s.differ(oa[o], ob[o], 0);
      if (r == 10) {
        std::vector<std::uint8_t> vec(inputs);
        for (int i = 0; i < inputs; ++i) vec[i] = s.input_value(i, false);
        if (different(std::move(vec))) return result;
        if (counterexample(s)) return result;
      }
      s.retire_query();
      if (r == 20) {
        proved[o] = 1;
        s.equal(oa[o], ob[o]);
      }
    }
  }
  if (std::all_of(proved.begin(), proved.end(), [](std::uint8_t p) { return p != 0; })) {
    result.equivalent = true;
    return result;
  }

  // Sweep: rebuild the graph node by node in h; a node that simulation cannot tell from its
  // class's representative is asked about, within a budget, and merged with it when proved
  // equal, so that later cones shrink.
  Aig h;
  h.reserve(nodes);
  std::vector<std::uint32_t> map(nodes, 0);
  for (int i = 0; i < inputs; ++i) map[static_cast<size_t>(i) + 1] = h.input();
  ConeSolver s(h, &time_up);
  constexpr int kSweepConflicts = 50;
  constexpr int kRecycleVars = 1000000;
  for (size_t n = static_cast<size_t>(inputs) + 1; n < nodes; ++n) {
    if ((n & 1023) == 0) {
      if (time_up.passed()) return undecided();
      progress("sweeping", n, nodes);
    }
    const auto& f = g.fanin(n);
    const std::uint32_t l = h.land(map[f[0] >> 1] ^ (f[0] & 1), map[f[1] >> 1] ^ (f[1] & 1));
    map[n] = l;
    for (int tries = 0; tries < 4 && classes->of(n) >= 0; ++tries) {
      const std::uint32_t rep = classes->representative(classes->of(n));
      if (rep == n) break;
      const std::uint32_t target = map[rep] ^ (phase[n] != phase[rep] ? 1u : 0u);
      if (target == l) {
        classes->leave(n);
        break;
      }
      if (locally_equal(h, l, target)) {
        map[n] = target;
        classes->leave(n);
        break;
      }
      if (s.vars() > kRecycleVars) s.reset();
      const int r = s.differ(l, target, kSweepConflicts);
      if (r == 10 && counterexample(s)) return result;
      s.retire_query();
      if (r == 20) {
        map[n] = target;
        classes->leave(n);
        break;
      }
      if (r == 0) {
        if (time_up.passed()) return undecided();
        break;  // over the budget: left as it is
      }
    }
  }
  classes.reset();
  if (time_up.passed()) return undecided();

  // What is left: the output pairs that are still different nodes, asked in rounds with a
  // growing budget, so that the easy ones are settled first; one solver, which keeps what it
  // learns, and each proved pair kept as a fact.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pair(outputs);
  std::vector<size_t> open;
  for (size_t o = 0; o < outputs; ++o) {
    pair[o] = {map[oa[o] >> 1] ^ (oa[o] & 1), map[ob[o] >> 1] ^ (ob[o] & 1)};
    if (!proved[o] && pair[o].first == pair[o].second) proved[o] = 1;
    if (!proved[o]) open.push_back(o);
  }
  s.reset();
  size_t done = 0;
  const size_t total = open.size();
  for (int budget = 1000; !open.empty(); budget = budget < 100000 ? budget * 10 : -1) {
    std::vector<size_t> still;
    for (size_t o : open) {
      progress("proving outputs", done, total);
      if (time_up.passed()) return undecided();
      const int r = s.differ(pair[o].first, pair[o].second, budget);
      if (r == 10) {
        std::vector<std::uint8_t> vec(inputs);
        for (int i = 0; i < inputs; ++i) vec[i] = s.input_value(i, false);
        if (different(std::move(vec))) return result;
        throw std::logic_error("equivalence: a counterexample that does not hold");
      }
      s.retire_query();
      if (r == 20) {
        proved[o] = 1;
        ++done;
        s.equal(pair[o].first, pair[o].second);
      } else {
        if (time_up.passed()) return undecided();
        still.push_back(o);
      }
    }
    open.swap(still);
  }
  result.equivalent = true;
  return result;
}

}  // namespace lcs::tool
