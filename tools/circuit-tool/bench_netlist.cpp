#include "bench_netlist.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

namespace lcs::tool {

namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool valid_name(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '(' || c == ')' || c == '=')
      return false;
  return true;
}

// "KEYWORD(args)" into its keyword and the comma-separated arguments; false when malformed.
bool split_call(const std::string& s, std::string* keyword, std::vector<std::string>* args) {
  size_t open = s.find('(');
  if (open == std::string::npos || s.empty() || s.back() != ')') return false;
  *keyword = trim(s.substr(0, open));
  std::string inner = s.substr(open + 1, s.size() - open - 2);
  args->clear();
  if (trim(inner).empty()) return true;
  size_t start = 0;
  while (true) {
    size_t comma = inner.find(',', start);
    args->push_back(trim(inner.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

std::string too_many_gates_message() {
  return "more than " + std::to_string(kMaxNetlistGates) + " gates, the most a netlist may have";
}

namespace {

// The checks of check_netlist, unsorted and uncapped.
void check_names(const BenchNetlist& n, const std::vector<int>& input_rows,
                 const std::vector<int>& output_rows, std::vector<FileProblem>* problems) {
  const size_t problems_before = problems->size();
  auto problem = [&](int row, std::string msg) { problems->push_back({row, std::move(msg)}); };
  auto row_of_input = [&](size_t i) { return i < input_rows.size() ? input_rows[i] : 0; };

  // Definitions in file order, so that "first" names the earlier row.
  std::vector<std::pair<int, std::string_view>> defs;
  defs.reserve(n.inputs.size() + n.gates.size());
  for (size_t i = 0; i < n.inputs.size(); ++i) defs.emplace_back(row_of_input(i), n.inputs[i]);
  for (const BenchGate& g : n.gates) defs.emplace_back(g.row, g.out);
  std::stable_sort(defs.begin(), defs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::unordered_map<std::string_view, int> defined_at;  // name -> row of its definition
  defined_at.reserve(defs.size());
  for (const auto& [row, name] : defs) {
    auto [it, fresh] = defined_at.emplace(name, row);
    if (!fresh)
      problem(row, "'" + std::string(name) + "' is defined twice (first on row " +
                       std::to_string(it->second) + ")");
  }
  for (const BenchGate& g : n.gates)
    for (const std::string& a : g.ins)
      if (!defined_at.count(a)) problem(g.row, "'" + a + "' is used but never defined");
  for (size_t i = 0; i < n.outputs.size(); ++i)
    if (!defined_at.count(n.outputs[i]))
      problem(i < output_rows.size() ? output_rows[i] : 0,
              "output '" + n.outputs[i] + "' is never defined");

  if (problems->size() == problems_before) {
    // Loops: a depth-first walk over the gate definitions.
    std::unordered_map<std::string_view, int> gate_of;
    gate_of.reserve(n.gates.size());
    for (size_t i = 0; i < n.gates.size(); ++i) gate_of[n.gates[i].out] = static_cast<int>(i);
    std::vector<char> state(n.gates.size(), 0);  // 0 new, 1 on the stack, 2 done
    std::vector<std::pair<int, size_t>> stack;
    for (size_t root = 0; root < n.gates.size() && problems->size() == problems_before; ++root) {
      if (state[root]) continue;
      stack.assign(1, {static_cast<int>(root), 0});
      state[root] = 1;
      while (!stack.empty()) {
        auto& [g, next] = stack.back();
        const BenchGate& gate = n.gates[g];
        if (next == gate.ins.size()) {
          state[g] = 2;
          stack.pop_back();
          continue;
        }
        auto it = gate_of.find(gate.ins[next++]);
        if (it == gate_of.end()) continue;
        if (state[it->second] == 1) {
          problem(n.gates[it->second].row,
                  "the netlist has a loop through '" + n.gates[it->second].out + "'");
          break;
        }
        if (state[it->second] == 0) {
          state[it->second] = 1;
          stack.emplace_back(it->second, 0);
        }
      }
    }
  }
}

}  // namespace

bool check_netlist(const BenchNetlist& n, const std::vector<int>& input_rows,
                   const std::vector<int>& output_rows, std::vector<FileProblem>* problems) {
  const size_t problems_before = problems->size();
  check_names(n, input_rows, output_rows, problems);
  std::stable_sort(problems->begin() + problems_before, problems->end(),
                   [](const FileProblem& a, const FileProblem& b) { return a.row < b.row; });
  if (problems->size() - problems_before > kMaxFileProblems) {
    problems->resize(problems_before + kMaxFileProblems);
    problems->push_back({0, "further problems are not listed"});
  }
  return problems->size() == problems_before;
}

bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems) {
  *out = BenchNetlist{};
  const size_t problems_before = problems->size();
  auto problem = [&](int row, std::string msg) { problems->push_back({row, std::move(msg)}); };
  std::vector<int> input_rows, output_rows;

  int row = 0;
  size_t pos = 0;
  // Rows end at LF, CR LF or a lone CR, as in circuit files. Reading stops once the problems
  // found say enough (a file of garbage would otherwise give one per row).
  while (pos <= text.size() && problems->size() - problems_before < kMaxFileProblems) {
    size_t nl = text.find_first_of("\r\n", pos);
    std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (nl == std::string::npos)
      pos = text.size() + 1;
    else
      pos = nl + (text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n' ? 2 : 1);
    ++row;
    if (size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::string s = trim(raw);
    if (s.empty()) continue;

    size_t eq = s.find('=');
    std::string keyword;
    std::vector<std::string> args;
    if (eq == std::string::npos) {
      if (!split_call(s, &keyword, &args) || args.size() != 1 || !valid_name(args[0])) {
        problem(row, "expected INPUT(name), OUTPUT(name) or name = GATE(inputs)");
        continue;
      }
      std::string k = upper(keyword);
      if (k == "INPUT") {
        out->inputs.push_back(args[0]);
        input_rows.push_back(row);
      } else if (k == "OUTPUT") {
        out->outputs.push_back(args[0]);
        output_rows.push_back(row);
      } else {
        problem(row, "expected INPUT or OUTPUT, got '" + keyword + "'");
      }
      continue;
    }

    if (out->gates.size() == kMaxNetlistGates) {
      // Nothing found after stopping here is a fault of the netlist: the limit alone is said.
      problems->resize(problems_before);
      problem(row, too_many_gates_message());
      return false;
    }
    BenchGate g;
    g.row = row;
    g.out = trim(s.substr(0, eq));
    const std::string rhs = trim(s.substr(eq + 1));
    if (valid_name(g.out) && (upper(rhs) == "VDD" || upper(rhs) == "GND")) {
      // The constants, as ABC writes them: no inputs, no parentheses.
      g.type = upper(rhs);
      out->gates.push_back(std::move(g));
      continue;
    }
    if (!valid_name(g.out) || !split_call(rhs, &keyword, &args)) {
      problem(row, "expected name = GATE(inputs)");
      continue;
    }
    g.type = upper(keyword);
    if (g.type == "BUFF") g.type = "BUF";
    static const char* const kTypes[] = {"AND",  "NAND", "OR",  "NOR", "XOR",
                                         "XNOR", "NOT",  "BUF", "VDD", "GND"};
    if (std::find(std::begin(kTypes), std::end(kTypes), g.type) == std::end(kTypes)) {
      problem(row, "unknown gate type '" + keyword +
                       "' (known: AND NAND OR NOR XOR XNOR NOT BUF, and vdd and gnd)");
      continue;
    }
    bool names_ok = true;
    for (const std::string& a : args)
      if (!valid_name(a)) names_ok = false;
    if (!names_ok) {
      problem(row, "expected input names separated by ','");
      continue;
    }
    if (g.type == "VDD" || g.type == "GND") {
      if (!args.empty()) {
        problem(row,
                g.type + " is a constant and takes no inputs, got " + std::to_string(args.size()));
        continue;
      }
    } else if (args.empty()) {
      problem(row, g.type + " needs at least one input");
      continue;
    }
    if ((g.type == "NOT" || g.type == "BUF") && args.size() != 1) {
      problem(row, g.type + " takes one input, got " + std::to_string(args.size()));
      continue;
    }
    g.ins = std::move(args);
    out->gates.push_back(std::move(g));
  }
  const bool stopped = pos <= text.size();
  if (!stopped) {
    // The names are checked only when every row was read: a name defined on a row never read
    // would otherwise be reported as never defined.
    check_names(*out, input_rows, output_rows, problems);
  }
  std::stable_sort(problems->begin() + problems_before, problems->end(),
                   [](const FileProblem& a, const FileProblem& b) { return a.row < b.row; });
  const size_t found = problems->size() - problems_before;
  if (found > kMaxFileProblems || (found == kMaxFileProblems && stopped)) {
    problems->resize(problems_before + kMaxFileProblems);
    problems->push_back({0, "further problems are not listed"});
  }
  return problems->size() == problems_before;
}

}  // namespace lcs::tool
