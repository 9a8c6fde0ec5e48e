#include "equivalence.h"

#include <algorithm>
#include <array>
#include <cadical.hpp>
#include <random>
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
// 0 is false and literal 1 is true.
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

  size_t size() const { return fanin_.size(); }
  bool is_input(size_t node) const { return input_[node]; }
  const std::array<std::uint32_t, 2>& fanin(size_t node) const { return fanin_[node]; }
  static std::uint32_t lit(std::uint32_t node) { return node << 1; }

 private:
  std::vector<std::array<std::uint32_t, 2>> fanin_;
  std::vector<bool> input_;
  std::unordered_map<std::uint64_t, std::uint32_t> table_;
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

constexpr size_t kWords = 64;  // 4,096 simulated vectors

// Simulation values of every node of the graph, kWords words per node.
std::vector<std::uint64_t> simulate(const Aig& g, const std::vector<std::uint64_t>& input_words) {
  std::vector<std::uint64_t> v(g.size() * kWords, 0);
  size_t next_input = 0;
  for (size_t n = 1; n < g.size(); ++n) {
    std::uint64_t* out = &v[n * kWords];
    if (g.is_input(n)) {
      std::copy_n(&input_words[next_input++ * kWords], kWords, out);
      continue;
    }
    const auto& f = g.fanin(n);
    const std::uint64_t* a = &v[(f[0] >> 1) * kWords];
    const std::uint64_t* b = &v[(f[1] >> 1) * kWords];
    const std::uint64_t ma = (f[0] & 1) ? ~std::uint64_t{0} : 0;
    const std::uint64_t mb = (f[1] & 1) ? ~std::uint64_t{0} : 0;
    for (size_t w = 0; w < kWords; ++w) out[w] = (a[w] ^ ma) & (b[w] ^ mb);
  }
  return v;
}

std::uint64_t word_of(const std::vector<std::uint64_t>& v, std::uint32_t lit, size_t w) {
  const std::uint64_t x = v[(lit >> 1) * kWords + w];
  return (lit & 1) ? ~x : x;
}

// The graph in a solver: Tseitin clauses for every node, added as nodes appear.
class Encoded {
 public:
  explicit Encoded(const Aig& g) : g_(g) {
    var_.push_back(fresh());  // the constant
    clause({-var_[0]});
  }
  void catch_up() {
    for (size_t n = var_.size(); n < g_.size(); ++n) {
      var_.push_back(fresh());
      if (g_.is_input(n)) continue;
      const int a = lit(g_.fanin(n)[0]), b = lit(g_.fanin(n)[1]);
      clause({-var_[n], a});
      clause({-var_[n], b});
      clause({var_[n], -a, -b});
    }
  }
  // The solver literal of a graph literal whose node is encoded.
  int lit(std::uint32_t l) const { return (l & 1) ? -var_[l >> 1] : var_[l >> 1]; }
  void clause(std::initializer_list<int> lits) {
    for (int l : lits) s_.add(l);
    s_.add(0);
  }
  CaDiCaL::Solver& solver() { return s_; }
  int fresh() { return ++vars_; }
  int vars() const { return vars_; }

 private:
  const Aig& g_;
  CaDiCaL::Solver s_;
  std::vector<int> var_;
  int vars_ = 0;
};

}  // namespace

// Stops the solver at the deadline.
class DeadlineTerminator : public CaDiCaL::Terminator {
 public:
  explicit DeadlineTerminator(std::optional<std::chrono::steady_clock::time_point> deadline)
      : deadline_(deadline) {}
  bool terminate() override { return passed(); }
  bool passed() const { return deadline_ && std::chrono::steady_clock::now() >= *deadline_; }

 private:
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

EquivalenceResult check_equivalence(const LogicFunction& a, const LogicFunction& b,
                                    const EquivalenceOptions& options) {
  EquivalenceResult result;
  const int inputs = a.inputs;
  DeadlineTerminator time_up(options.deadline);
  auto progress = [&](const char* phase, size_t done, size_t total) {
    if (options.progress) options.progress({phase, done, total});
  };

  // Both functions over shared inputs, structurally hashed together.
  Aig g;
  std::vector<std::uint32_t> in;
  for (int i = 0; i < inputs; ++i) in.push_back(g.input());
  const std::vector<std::uint32_t> oa = build(g, a, in), ob = build(g, b, in);

  auto finish_different = [&](std::vector<std::uint8_t> vec) {
    result.equivalent = false;
    result.a_out = evaluate_function(a, vec);
    result.b_out = evaluate_function(b, vec);
    result.vector = std::move(vec);
    return result;
  };

  bool all_same = true;
  for (size_t i = 0; i < oa.size(); ++i) all_same &= oa[i] == ob[i];
  if (all_same) {
    result.equivalent = true;
    return result;
  }

  progress("simulating", 0, 1);
  // Random simulation, with a fixed seed so that answers repeat. Few inputs are enumerated whole.
  std::vector<std::uint64_t> words(static_cast<size_t>(inputs) * kWords);
  std::mt19937_64 rng(0x5eed);
  for (int i = 0; i < inputs; ++i)
    for (size_t w = 0; w < kWords; ++w) {
      std::uint64_t x = 0;
      if (inputs <= 12) {
        for (int bit = 0; bit < 64; ++bit)
          if (((w * 64 + bit) >> i) & 1) x |= std::uint64_t{1} << bit;
      } else {
        x = rng();
      }
      words[i * kWords + w] = x;
    }
  const std::vector<std::uint64_t> sim = simulate(g, words);
  for (size_t o = 0; o < oa.size(); ++o)
    for (size_t w = 0; w < kWords; ++w)
      if (std::uint64_t d = word_of(sim, oa[o], w) ^ word_of(sim, ob[o], w)) {
        const int bit = __builtin_ctzll(d);
        std::vector<std::uint8_t> vec(inputs);
        for (int i = 0; i < inputs; ++i) vec[i] = (words[i * kWords + w] >> bit) & 1;
        return finish_different(std::move(vec));
      }

  // Sweep: rebuild the graph node by node; a node whose simulation signature matches an earlier
  // node's (or its complement, or a constant) is proved equal to it and merged.
  Aig h;
  Encoded enc(h);
  enc.solver().connect_terminator(&time_up);
  std::vector<std::uint32_t> map(g.size(), 0);
  // Output pairs proved equal so far: those whose nodes, both rebuilt, became one.
  auto undecided = [&](size_t rebuilt) {
    result.undecided = true;
    result.output_proved.assign(oa.size(), 0);
    for (size_t o = 0; o < oa.size(); ++o) {
      const size_t x = oa[o] >> 1, y = ob[o] >> 1;
      result.output_proved[o] =
          oa[o] == ob[o] ||
          (x < rebuilt && y < rebuilt && (map[x] ^ (oa[o] & 1)) == (map[y] ^ (ob[o] & 1)));
    }
    return result;
  };
  // Members of a class: the normalised literal in the new graph, the old node, its flip.
  struct Member {
    std::uint32_t lit;
    size_t node;
    bool flip;
  };
  std::unordered_map<std::uint64_t, std::vector<Member>> classes;
  auto signature_hash = [&](size_t node, bool flip) {
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
    for (size_t w = 0; w < kWords; ++w) {
      std::uint64_t x = sim[node * kWords + w] ^ (flip ? ~std::uint64_t{0} : 0);
      hash = (hash ^ x) * 0x100000001b3ULL;
      hash ^= hash >> 29;
    }
    return hash;
  };
  auto same_signature = [&](size_t n, bool fn, size_t m, bool fm) {
    for (size_t w = 0; w < kWords; ++w)
      if ((sim[n * kWords + w] ^ sim[m * kWords + w]) != ((fn != fm) ? ~std::uint64_t{0} : 0))
        return false;
    return true;
  };
  // Counterexample-guided refinement: every input vector on which the solver finds two candidates
  // different is simulated on the whole graph, 64 to a word, and candidates whose values on these
  // vectors differ are never asked about. Word b of node m is refine[b * g.size() + m]; the last
  // word fills as vectors come (its unused bits are the vector of zeros, on which normalised
  // signatures agree anyway).
  const size_t nodes = g.size();
  std::vector<std::uint64_t> refine(nodes, 0), refine_inputs(static_cast<size_t>(inputs), 0);
  size_t refine_bits = 0;
  auto same_refined = [&](size_t n, bool fn, size_t m, bool fm) {
    const std::uint64_t x = (fn != fm) ? ~std::uint64_t{0} : 0;
    for (size_t at = 0; at < refine.size(); at += nodes)
      if ((refine[at + n] ^ refine[at + m]) != x) return false;
    return true;
  };
  auto add_counterexample = [&] {
    const std::uint64_t bit = std::uint64_t{1} << refine_bits;
    for (int i = 0; i < inputs; ++i)
      if (enc.solver().val(enc.lit(Aig::lit(static_cast<std::uint32_t>(i) + 1))) > 0)
        refine_inputs[i] |= bit;
    std::uint64_t* v = &refine[refine.size() - nodes];
    size_t next_input = 0;
    for (size_t m = 1; m < nodes; ++m) {
      if (g.is_input(m)) {
        v[m] = refine_inputs[next_input++];
        continue;
      }
      const auto& f = g.fanin(m);
      v[m] = (v[f[0] >> 1] ^ ((f[0] & 1) ? ~std::uint64_t{0} : 0)) &
             (v[f[1] >> 1] ^ ((f[1] & 1) ? ~std::uint64_t{0} : 0));
    }
    if (++refine_bits == 64) {
      refine_bits = 0;
      std::fill(refine_inputs.begin(), refine_inputs.end(), 0);
      refine.resize(refine.size() + nodes, 0);
    }
  };
  // Constant 0 is the first member of its class.
  classes[signature_hash(0, false)].push_back({0, 0, false});
  for (size_t n = 1; n < g.size(); ++n) {
    if ((n & 1023) == 0) {
      if (time_up.passed()) return undecided(n);
      progress("sweeping", n, g.size());
    }
    if (g.is_input(n)) {
      map[n] = h.input();
      continue;
    }
    const auto& f = g.fanin(n);
    const size_t before = h.size();
    const std::uint32_t l = h.land(map[f[0] >> 1] ^ (f[0] & 1), map[f[1] >> 1] ^ (f[1] & 1));
    map[n] = l;
    if (h.size() == before) continue;  // an existing node, a constant or a fan-in: settled
    enc.catch_up();
    const bool flip = sim[n * kWords] & 1;  // normal form: vector 0 gives 0
    auto& members = classes[signature_hash(n, flip)];
    bool merged = false;
    int tries = 0;
    for (const Member& rep : members) {
      if (!same_signature(n, flip, rep.node, rep.flip) ||
          !same_refined(n, flip, rep.node, rep.flip))
        continue;
      if (++tries > 3) break;
      // Is l ever different from rep_lit adjusted to l's phase?
      const std::uint32_t target = rep.lit ^ (flip ? 1u : 0u);
      const int d = enc.fresh();
      enc.clause({-d, enc.lit(l), enc.lit(target)});
      enc.clause({-d, -enc.lit(l), -enc.lit(target)});
      enc.solver().assume(d);
      enc.solver().limit("conflicts", 2000);
      const int r = enc.solver().solve();
      if (r == 10) add_counterexample();
      enc.clause({-d});
      if (r == 20) {
        map[n] = target;
        enc.clause({-enc.lit(l), enc.lit(target)});
        enc.clause({enc.lit(l), -enc.lit(target)});
        merged = true;
        break;
      }
    }
    if (!merged) members.push_back({l ^ (flip ? 1u : 0u), n, flip});
  }

  if (time_up.passed()) return undecided(g.size());

  // What is left: the output pairs that are still different nodes, one query each on the same
  // solver (what it learns about one serves the next), each proved pair then kept as a fact.
  enc.catch_up();
  std::vector<std::pair<size_t, int>> diffs;  // output, and the literal "the pair differs"
  for (size_t o = 0; o < oa.size(); ++o) {
    const std::uint32_t x = map[oa[o] >> 1] ^ (oa[o] & 1), y = map[ob[o] >> 1] ^ (ob[o] & 1);
    if (x == y) continue;
    const int d = enc.fresh();
    enc.clause({-d, enc.lit(x), enc.lit(y)});
    enc.clause({-d, -enc.lit(x), -enc.lit(y)});
    diffs.emplace_back(o, d);
  }
  result.proved_by_sat = true;
  enc.solver().reserve(enc.vars());
  std::vector<std::uint8_t> proved(oa.size(), 1);
  for (const auto& [o, d] : diffs) proved[o] = 0;
  bool found = false;
  for (size_t k = 0; k < diffs.size(); ++k) {
    progress("proving outputs", k, diffs.size());
    enc.solver().assume(diffs[k].second);
    const int r = enc.solver().solve();
    if (r == 10) {
      found = true;
      break;
    }
    if (r != 20) {  // stopped at the deadline
      result.undecided = true;
      result.output_proved = std::move(proved);
      return result;
    }
    proved[diffs[k].first] = 1;
    enc.clause({-diffs[k].second});
  }
  if (!found) {
    result.equivalent = true;
    return result;
  }
  std::vector<std::uint8_t> vec(inputs);
  for (int i = 0; i < inputs; ++i)
    vec[i] = enc.solver().val(enc.lit(Aig::lit(static_cast<std::uint32_t>(i) + 1))) > 0;
  return finish_different(std::move(vec));
}

}  // namespace lcs::tool
