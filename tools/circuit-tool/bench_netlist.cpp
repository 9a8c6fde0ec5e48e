#include "bench_netlist.h"

#include <algorithm>
#include <cctype>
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

bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems) {
  *out = BenchNetlist{};
  const size_t problems_before = problems->size();
  auto problem = [&](int row, std::string msg) { problems->push_back({row, std::move(msg)}); };

  std::unordered_map<std::string, int> defined_at;  // name -> row of its definition
  std::vector<std::pair<std::string, int>> output_rows;
  std::vector<std::pair<std::string, int>> uses;  // gate inputs with their rows

  auto define = [&](const std::string& name, int row) {
    auto [it, fresh] = defined_at.emplace(name, row);
    if (!fresh)
      problem(row,
              "'" + name + "' is defined twice (first on row " + std::to_string(it->second) + ")");
  };

  int row = 0;
  size_t pos = 0;
  size_t gate_rows = 0;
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
        define(args[0], row);
        out->inputs.push_back(args[0]);
      } else if (k == "OUTPUT") {
        out->outputs.push_back(args[0]);
        output_rows.emplace_back(args[0], row);
      } else {
        problem(row, "expected INPUT or OUTPUT, got '" + keyword + "'");
      }
      continue;
    }

    if (++gate_rows > kMaxNetlistGates) {
      problem(row, "more than " + std::to_string(kMaxNetlistGates) +
                       " gates, the most a netlist may have");
      break;
    }
    BenchGate g;
    g.row = row;
    g.out = trim(s.substr(0, eq));
    if (!valid_name(g.out) || !split_call(trim(s.substr(eq + 1)), &keyword, &args)) {
      problem(row, "expected name = GATE(inputs)");
      continue;
    }
    g.type = upper(keyword);
    if (g.type == "BUFF") g.type = "BUF";
    static const char* const kTypes[] = {"AND", "NAND", "OR", "NOR", "XOR", "XNOR", "NOT", "BUF"};
    if (std::find(std::begin(kTypes), std::end(kTypes), g.type) == std::end(kTypes)) {
      problem(row, "unknown gate type '" + keyword + "' (known: AND NAND OR NOR XOR XNOR NOT BUF)");
      continue;
    }
    bool names_ok = true;
    for (const std::string& a : args)
      if (!valid_name(a)) names_ok = false;
    if (!names_ok) {
      problem(row, "expected input names separated by ','");
      continue;
    }
    if (args.empty()) {
      problem(row, g.type + " needs at least one input");
      continue;
    }
    if ((g.type == "NOT" || g.type == "BUF") && args.size() != 1) {
      problem(row, g.type + " takes one input, got " + std::to_string(args.size()));
      continue;
    }
    g.ins = args;
    define(g.out, row);
    for (const std::string& a : g.ins) uses.emplace_back(a, row);
    out->gates.push_back(std::move(g));
  }

  for (const auto& [name, r] : uses)
    if (!defined_at.count(name)) problem(r, "'" + name + "' is used but never defined");
  for (const auto& [name, r] : output_rows)
    if (!defined_at.count(name)) problem(r, "output '" + name + "' is never defined");

  if (problems->size() == problems_before) {
    // Loops: a depth-first walk over the gate definitions.
    std::unordered_map<std::string, int> gate_of;
    for (size_t i = 0; i < out->gates.size(); ++i) gate_of[out->gates[i].out] = static_cast<int>(i);
    std::vector<int> state(out->gates.size(), 0);  // 0 new, 1 on the stack, 2 done
    for (size_t root = 0; root < out->gates.size() && problems->size() == problems_before; ++root) {
      if (state[root]) continue;
      std::vector<std::pair<int, size_t>> stack{{static_cast<int>(root), 0}};
      state[root] = 1;
      while (!stack.empty()) {
        auto& [g, next] = stack.back();
        const BenchGate& gate = out->gates[g];
        if (next == gate.ins.size()) {
          state[g] = 2;
          stack.pop_back();
          continue;
        }
        auto it = gate_of.find(gate.ins[next++]);
        if (it == gate_of.end()) continue;
        if (state[it->second] == 1) {
          problem(out->gates[it->second].row,
                  "the netlist has a loop through '" + out->gates[it->second].out + "'");
          break;
        }
        if (state[it->second] == 0) {
          state[it->second] = 1;
          stack.emplace_back(it->second, 0);
        }
      }
    }
  }
  std::stable_sort(problems->begin() + problems_before, problems->end(),
                   [](const FileProblem& a, const FileProblem& b) { return a.row < b.row; });
  const size_t found = problems->size() - problems_before;
  if (found > kMaxFileProblems || (found == kMaxFileProblems && pos <= text.size())) {
    problems->resize(problems_before + kMaxFileProblems);
    problems->push_back({0, "further problems are not listed"});
  }
  return problems->size() == problems_before;
}

}  // namespace lcs::tool
