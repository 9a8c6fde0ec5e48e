#include "synth.h"

#include <map>
#include <tuple>

#include "minimise.h"

namespace lcs::tool {

namespace {

// Gates over nets (0 .. inputs-1 the inputs), in the style's own gates, each built once.
class GateBuilder {
 public:
  GateBuilder(const std::vector<std::string>& inputs, SynthStyle style) : style_(style) {
    for (const std::string& in : inputs) names_.push_back(in);
    inverse_.assign(inputs.size(), -1);
  }

  int not_of(int a) {
    if (inverse_[a] >= 0) return inverse_[a];
    int g;
    if (style_ == SynthStyle::Nand)
      g = gate(BenchType::Nand, a, a);
    else if (style_ == SynthStyle::Nor)
      g = gate(BenchType::Nor, a, a);
    else
      g = gate(BenchType::Not, a, -1);
    inverse_[g] = a;
    inverse_[a] = g;
    return g;
  }
  int and_of(int a, int b) {
    if (style_ == SynthStyle::Nand) return not_of(gate(BenchType::Nand, a, b));
    if (style_ == SynthStyle::Nor) return gate(BenchType::Nor, not_of(a), not_of(b));
    return gate(BenchType::And, a, b);
  }
  int or_of(int a, int b) {
    if (style_ == SynthStyle::Nand) return gate(BenchType::Nand, not_of(a), not_of(b));
    if (style_ == SynthStyle::Nor) return not_of(gate(BenchType::Nor, a, b));
    return gate(BenchType::Or, a, b);
  }
  int xor_of(int a, int b) { return gate(BenchType::Xor, a, b); }

  // A balanced tree of a two-input operation over the nets.
  template <typename Op>
  int tree(const std::vector<int>& nets, size_t lo, size_t hi, Op op) {
    if (hi - lo == 1) return nets[lo];
    const size_t mid = lo + (hi - lo) / 2;
    const int left = tree(nets, lo, mid, op);
    const int right = tree(nets, mid, hi, op);
    return op(left, right);
  }

  int zero() { return and_of(0, not_of(0)); }
  int one() { return or_of(0, not_of(0)); }

  const std::string& name(int net) const { return names_[net]; }
  // A gate over nets; b is -1 for one input.
  struct Made {
    int out;
    BenchType type;
    int a, b;
  };
  std::vector<Made> take_gates() { return std::move(gates_); }

 private:
  int gate(BenchType type, int a, int b) {
    if (b >= 0 && b < a) std::swap(a, b);
    const auto key = std::make_tuple(static_cast<int>(type), a, b);
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    const int net = static_cast<int>(names_.size());
    // A name no input can have: inputs are names of a netlist, a table or expressions.
    names_.push_back("\x01g" + std::to_string(net));
    inverse_.push_back(-1);
    gates_.push_back({net, type, a, b});
    made_[key] = net;
    return net;
  }

  SynthStyle style_;
  std::vector<std::string> names_;
  std::vector<int> inverse_;  // per net: a net known to be its complement, or -1
  std::vector<Made> gates_;
  std::map<std::tuple<int, int, int>, int> made_;
};

int input_of_bit(int n, std::uint32_t bit) {
  int b = 0;
  while ((std::uint32_t{1} << b) != bit) ++b;
  return n - 1 - b;
}

// The sum of products (or, with pos, the product of sums of the complement's cubes).
int build_two_level(GateBuilder& g, int n, const std::vector<Cube>& cubes, bool pos) {
  if (cubes.empty()) return pos ? g.one() : g.zero();
  std::vector<int> terms;
  for (const Cube& c : cubes) {
    std::vector<int> lits;
    for (std::uint32_t bits = c.care; bits; bits &= bits - 1) {
      const std::uint32_t bit = bits & (~bits + 1);
      const int in = input_of_bit(n, bit);
      const bool plain = ((c.value & bit) != 0) != pos;
      lits.push_back(plain ? in : g.not_of(in));
    }
    // Highest bit first is the first input first.
    std::reverse(lits.begin(), lits.end());
    if (lits.empty()) {
      terms.push_back(pos ? g.zero() : g.one());
      continue;
    }
    terms.push_back(
        pos ? g.tree(lits, 0, lits.size(), [&](int a, int b) { return g.or_of(a, b); })
            : g.tree(lits, 0, lits.size(), [&](int a, int b) { return g.and_of(a, b); }));
  }
  return pos ? g.tree(terms, 0, terms.size(), [&](int a, int b) { return g.and_of(a, b); })
             : g.tree(terms, 0, terms.size(), [&](int a, int b) { return g.or_of(a, b); });
}

// The exclusive-or of products of plain inputs equal to the function `bits` (Reed-Muller form,
// by the Moebius transform): its monomials as sets of input bits.
std::vector<std::uint32_t> reed_muller(const VectorSet& bits) {
  const int n = bits.inputs;
  std::vector<char> a(bits.size());
  for (std::uint32_t v = 0; v < bits.size(); ++v) a[v] = bits.has(v);
  for (int b = 0; b < n; ++b)
    for (std::uint32_t v = 0; v < bits.size(); ++v)
      if (v & (std::uint32_t{1} << b)) a[v] ^= a[v ^ (std::uint32_t{1} << b)];
  std::vector<std::uint32_t> monomials;
  for (std::uint32_t v = 0; v < bits.size(); ++v)
    if (a[v]) monomials.push_back(v);
  return monomials;
}

size_t sop_gates(const std::vector<Cube>& cubes) {
  std::uint32_t complemented = 0;
  size_t gates = cubes.empty() ? 0 : cubes.size() - 1;
  for (const Cube& c : cubes) {
    complemented |= c.care & ~c.value;
    if (c.literals() > 1) gates += c.literals() - 1;
  }
  return gates + __builtin_popcount(complemented);
}

size_t reed_muller_gates(const std::vector<std::uint32_t>& monomials) {
  size_t gates = monomials.empty() ? 0 : monomials.size() - 1;
  for (std::uint32_t m : monomials)
    if (__builtin_popcount(m) > 1) gates += __builtin_popcount(m) - 1;
  return gates;
}

}  // namespace

Synthesised synthesise(const TabulatedFunction& f, SynthStyle style,
                       std::optional<std::chrono::steady_clock::time_point> deadline) {
  Synthesised s;
  const int n = static_cast<int>(f.inputs.size());
  GateBuilder g(f.inputs, style);
  std::vector<int> outputs;
  for (size_t j = 0; j < f.on.size(); ++j) {
    const bool pos = style == SynthStyle::Nor;
    VectorSet target = f.on[j];
    if (pos) {
      for (size_t w = 0; w < target.words.size(); ++w)
        target.words[w] = ~(f.on[j].words[w] | f.dc[j].words[w]);
      if (n < 6) target.words[0] &= (std::uint64_t{1} << (std::uint64_t{1} << n)) - 1;
    }
    const Minimised m = minimise(target, f.dc[j], deadline);
    s.exact = s.exact && m.exact;
    if (style == SynthStyle::Xor) {
      // The function the sum of products gives, don't-cares included, in Reed-Muller form.
      VectorSet chosen(n);
      for (std::uint32_t v = 0; v < chosen.size(); ++v)
        for (const Cube& c : m.cubes)
          if (c.contains(v)) {
            chosen.add(v);
            break;
          }
      const std::vector<std::uint32_t> rm = reed_muller(chosen);
      if (reed_muller_gates(rm) < sop_gates(m.cubes)) {
        std::vector<int> terms;
        bool with_one = false;
        for (std::uint32_t mono : rm) {
          if (mono == 0) {
            with_one = true;
            continue;
          }
          std::vector<int> lits;
          for (int i = 0; i < n; ++i)
            if (mono & (std::uint32_t{1} << (n - 1 - i))) lits.push_back(i);
          terms.push_back(
              g.tree(lits, 0, lits.size(), [&](int a, int b) { return g.and_of(a, b); }));
        }
        int net = terms.empty() ? -1 : g.tree(terms, 0, terms.size(), [&](int a, int b) {
          return g.xor_of(a, b);
        });
        if (with_one) net = net < 0 ? g.one() : g.not_of(net);
        if (net < 0) net = g.zero();
        outputs.push_back(net);
        continue;
      }
    }
    outputs.push_back(build_two_level(g, n, m.cubes, pos));
  }
  BenchNetlist& out = s.netlist;
  for (const std::string& in : f.inputs) out.inputs.push_back(out.net(in));
  for (int net : outputs) out.outputs.push_back(out.net(g.name(net)));
  // Only the gates that some output reads: a style's rewrites leave inverters behind that a
  // cancelled double negation made unneeded, and they would stand in the drawing for nothing.
  const std::vector<GateBuilder::Made> gates = g.take_gates();
  std::map<int, size_t> gate_of;  // net -> gate
  for (size_t i = 0; i < gates.size(); ++i) gate_of[gates[i].out] = i;
  std::vector<char> used(gates.size(), 0);
  std::vector<int> todo = outputs;
  while (!todo.empty()) {
    const int net = todo.back();
    todo.pop_back();
    auto it = gate_of.find(net);
    if (it == gate_of.end() || used[it->second]) continue;
    used[it->second] = 1;
    todo.push_back(gates[it->second].a);
    if (gates[it->second].b >= 0) todo.push_back(gates[it->second].b);
  }
  for (size_t i = 0; i < gates.size(); ++i) {
    if (!used[i]) continue;
    const GateBuilder::Made& m = gates[i];
    const NetId a = out.net(g.name(m.a));
    if (m.b < 0)
      out.add_gate(out.net(g.name(m.out)), m.type, {a}, 0);
    else
      out.add_gate(out.net(g.name(m.out)), m.type, {a, out.net(g.name(m.b))}, 0);
  }
  return s;
}

}  // namespace lcs::tool
