/*
 * Flattens a gate list into two-input steps in one pass, keeping for each signal the line that
 * carries it, so a gate can only use signals that come before it.
 */
#include "function_eval.h"

namespace lcs::tool {

CompiledFunction compile_function(const LogicFunction& f) {
  CompiledFunction r;
  CompiledCircuit& c = r.circuit;
  // Lines (0-based here): the inputs, then the constant 0, then one per two-input gate.
  const int zero = f.inputs;
  int next = zero + 1;
  std::vector<int> line_of(1 + f.inputs + f.gates.size(), zero);
  for (int i = 0; i < f.inputs; ++i) {
    line_of[1 + i] = i;
    c.input_lines.push_back(i + 1);
  }
  c.order.reserve(f.gates.size());
  for (size_t g = 0; g < f.gates.size(); ++g) {
    const LogicFunction::Gate& gate = f.gates[g];
    int acc = line_of[gate.ins[0]];
    GateKind k = GateKind::And;
    switch (gate.op) {
      case LogicFunction::Op::And:
        k = GateKind::And;
        break;
      case LogicFunction::Op::Or:
        k = GateKind::Or;
        break;
      case LogicFunction::Op::Xor:
        k = GateKind::Xor;
        break;
      case LogicFunction::Op::Not:
      case LogicFunction::Op::Buf:
        break;
    }
    for (size_t i = 1; i < gate.ins.size(); ++i) {
      c.order.push_back({k, acc, line_of[gate.ins[i]], next});
      acc = next++;
    }
    // Not together with negate cancels out, so no step is added and the gate shares its operand's
    // line.
    if ((gate.op == LogicFunction::Op::Not) != gate.negate) {
      c.order.push_back({GateKind::Not, acc, acc, next});
      acc = next++;
    }
    line_of[1 + f.inputs + g] = acc;
  }
  for (size_t o = 0; o < f.outputs.size(); ++o) {
    c.lamps.push_back(static_cast<int>(o));
    // Lamp and input lines count from 1, the steps in order from 0.
    c.lamp_lines.push_back(line_of[f.outputs[o]] + 1);
  }
  r.lines = static_cast<size_t>(next);
  return r;
}

}  // namespace lcs::tool
