/*
 * Turns a compiled circuit into the text of one Verilog module. Feedback ends the export before
 * any text is made. Otherwise a pass over the ordered gates collects which lines are driven and
 * which are read, and these two sets decide the wires and constants written before the gates and
 * lamps.
 */
#include "verilog_export.h"

#include <cctype>
#include <set>

#include "compiled_eval.h"

namespace lcs::tool {

std::string verilog_module_name(const std::string& stem) {
  std::string s;
  for (char c : stem) s.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  // An empty stem becomes "c_", and "_x" becomes "c__x".
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '_') s = "c_" + s;
  static const std::set<std::string> kReserved = {
      "module", "endmodule", "input", "output",  "wire",   "assign", "and",
      "or",     "nor",       "nand",  "xor",     "xnor",   "not",    "buf",
      "begin",  "end",       "reg",   "initial", "always", "if",     "else"};
  // A stem such as "and" would name the module with a keyword, so it becomes "and_circuit".
  if (kReserved.count(s)) s += "_circuit";
  return s;
}

bool export_verilog(const CircuitModel& m, const std::string& module, const std::string& note,
                    std::string* out, std::string* err) {
  CompiledCircuit c = compile(m);
  if (c.feedback) {
    *err = "the circuit has feedback (line " + std::to_string(c.feedback_line) +
           " feeds back into itself); a Verilog module can only be made of a circuit without "
           "feedback";
    return false;
  }
  auto name = [](int line) { return "line" + std::to_string(line); };
  std::set<int> inputs(c.input_lines.begin(), c.input_lines.end());
  std::set<int> driven, used;
  for (const auto& op : c.order) {
    // Ops count lines from 0, the names and lamp_lines from 1, hence the + 1: out 4 is "line5".
    driven.insert(op.out + 1);
    used.insert(op.in1 + 1);
    if (has_second_input(op.kind)) used.insert(op.in2 + 1);
  }
  for (int l : c.lamp_lines)
    if (l) used.insert(l);

  std::string s;
  if (!note.empty()) s += "// " + note + "\n";
  s += "module " + module + " (";
  bool first = true;
  auto port = [&](const std::string& p) {
    s += first ? "" : ", ";
    s += p;
    first = false;
  };
  for (int l : c.input_lines) port(name(l));
  for (int lamp : c.lamps) port("lamp" + std::to_string(lamp));
  s += ");\n";
  for (int l : c.input_lines) s += "  input " + name(l) + ";\n";
  for (int lamp : c.lamps) s += "  output lamp" + std::to_string(lamp) + ";\n";
  for (int l = 1; l <= static_cast<int>(m.line.size()); ++l)
    if (!inputs.count(l) && (driven.count(l) || used.count(l))) s += "  wire " + name(l) + ";\n";
  // A line that is read but has no driver would float as z in Verilog, so it is tied to 0.
  for (int l : used)
    if (!inputs.count(l) && !driven.count(l)) s += "  assign " + name(l) + " = 1'b0;\n";
  int n = 0;
  for (const auto& op : c.order) {
    s += "  " + std::string(traits(op.kind).verilog_primitive) + " g" + std::to_string(n++) + " (" +
         name(op.out + 1) + ", " + name(op.in1 + 1);
    if (has_second_input(op.kind)) s += ", " + name(op.in2 + 1);
    s += ");\n";
  }
  // lamps and lamp_lines run in parallel; a line number of 0 means the lamp has no line.
  for (size_t i = 0; i < c.lamps.size(); ++i)
    s += "  assign lamp" + std::to_string(c.lamps[i]) + " = " +
         (c.lamp_lines[i] ? name(c.lamp_lines[i]) : std::string("1'b0")) + ";\n";
  s += "endmodule\n";
  *out = std::move(s);
  return true;
}

}  // namespace lcs::tool
