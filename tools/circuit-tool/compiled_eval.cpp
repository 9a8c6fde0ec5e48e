#include "compiled_eval.h"

#include <algorithm>

#include "sim/evaluation.h"

namespace lcs::tool {

CompiledCircuit compile(const CircuitModel& m) {
  CompiledCircuit c;
  const int n = static_cast<int>(m.line.size());
  for (int k = 1; k <= n; ++k)
    if (!m.line_B[k - 1].empty()) c.input_lines.push_back(k);
  for (size_t i = 0; i < m.butH.size(); ++i) {
    if (m.butH[i].button == kNoButton) continue;
    c.lamps.push_back(static_cast<int>(i));
    c.lamp_lines.push_back(m.butH[i].line);
  }

  // Computing gates; a skipped gate never writes its output, which keeps its value.
  std::vector<CompiledCircuit::Op> ops;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) {
      if (g.out == 0 || g.in1 == 0 || (k != GateKind::Not && g.in2 == 0)) continue;
      ops.push_back({k, g.in1 - 1, k == GateKind::Not ? g.in1 - 1 : g.in2 - 1, g.out - 1});
    }
  std::vector<int> driver(n, -1);
  for (size_t i = 0; i < ops.size(); ++i) driver[ops[i].out] = static_cast<int>(i);

  // Kahn's order over gate-to-gate edges.
  std::vector<int> pending(ops.size(), 0);
  std::vector<std::vector<int>> users(ops.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    int ins[2] = {ops[i].in1, ops[i].in2};
    for (int j = 0; j < (ops[i].kind == GateKind::Not ? 1 : 2); ++j) {
      if (j == 1 && ins[1] == ins[0]) break;
      int d = driver[ins[j]];
      if (d < 0) continue;
      ++pending[i];
      users[d].push_back(static_cast<int>(i));
    }
  }
  std::vector<int> ready;
  for (size_t i = 0; i < ops.size(); ++i)
    if (pending[i] == 0) ready.push_back(static_cast<int>(i));
  for (size_t r = 0; r < ready.size(); ++r) {
    c.order.push_back(ops[ready[r]]);
    for (int u : users[ready[r]])
      if (--pending[u] == 0) ready.push_back(u);
  }
  if (c.order.size() != ops.size()) {
    c.feedback = true;
    c.order.clear();
    // Walk back from a gate left over until a gate repeats: that gate lies on a loop.
    int g = 0;
    while (pending[g] == 0) ++g;
    std::vector<bool> seen(ops.size(), false);
    while (!seen[g]) {
      seen[g] = true;
      int d = driver[ops[g].in1];
      if (d < 0 || pending[d] == 0) d = driver[ops[g].in2];
      g = d;
    }
    c.feedback_line = ops[g].out + 1;
  }
  return c;
}

VectorRun::VectorRun(const CircuitModel& m) : m_(m), c_(compile(m)) { restart(); }

void VectorRun::restart() {
  for (int& v : m_.line_z) v = 0;  // as freshly opened
  evaluate_once();                 // the Run press
}

void VectorRun::evaluate_once() {
  if (c_.feedback) {
    evaluate(m_);
    return;
  }
  std::vector<int>& z = m_.line_z;
  for (const CompiledCircuit::Op& op : c_.order)
    z[op.out] = gate_output(op.kind, z[op.in1], z[op.in2]);
}

void VectorRun::apply(const std::vector<std::uint8_t>& bits) {
  bool changed = false;
  for (size_t i = 0; i < c_.input_lines.size(); ++i) {
    int& v = m_.line_z[c_.input_lines[i] - 1];
    if (v == bits[i]) continue;
    v = bits[i];
    changed = true;
    // With feedback every press is its own evaluation; without, the last one alone decides.
    if (c_.feedback) evaluate_once();
  }
  if (changed && !c_.feedback) evaluate_once();
}

void VectorRun::lamp_values(std::string* out) const {
  out->clear();
  for (int line : c_.lamp_lines) out->push_back(line != 0 && m_.line_z[line - 1] == 1 ? '1' : '0');
}

void evaluate_words(const CompiledCircuit& c, size_t lines,
                    const std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>* scratch,
                    std::vector<std::uint64_t>* lamps) {
  std::vector<std::uint64_t>& z = *scratch;
  z.assign(lines, 0);
  for (size_t i = 0; i < c.input_lines.size(); ++i) z[c.input_lines[i] - 1] = inputs[i];
  for (const CompiledCircuit::Op& op : c.order) {
    std::uint64_t p = z[op.in1], q = z[op.in2];
    std::uint64_t v = 0;
    switch (op.kind) {
      case GateKind::Not:
        v = ~p;
        break;
      case GateKind::Or:
        v = p | q;
        break;
      case GateKind::Nor:
        v = ~(p | q);
        break;
      case GateKind::Xor:
        v = p ^ q;
        break;
      case GateKind::And:
        v = p & q;
        break;
      case GateKind::Nand:
        v = ~(p & q);
        break;
    }
    z[op.out] = v;
  }
  lamps->resize(c.lamp_lines.size());
  for (size_t i = 0; i < c.lamp_lines.size(); ++i)
    (*lamps)[i] = c.lamp_lines[i] ? z[c.lamp_lines[i] - 1] : 0;
}

void VectorBatch::add(const std::vector<std::uint8_t>& bits) {
  for (size_t i = 0; i < inputs_.size(); ++i) inputs_[i] |= std::uint64_t{bits[i] & 1u} << count_;
  ++count_;
}

void VectorBatch::evaluate() { evaluate_words(c_, lines_, inputs_, &scratch_, &lamps_); }

void VectorBatch::clear() {
  std::fill(inputs_.begin(), inputs_.end(), 0);
  count_ = 0;
}

}  // namespace lcs::tool
