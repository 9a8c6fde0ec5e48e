/*
 * Reads a .bench netlist from text into a BenchNetlist and checks that its names and gates form a
 * loop-free circuit. parse_bench cuts the text into rows, turns names into numbers through
 * NetNames and appends gates; once the whole text is read it hands the result to check_names.
 * Netlists built by other readers enter through check_netlist, which runs the same name checks.
 * Both append to the caller's problem list and judge success by whether it grew, so entries
 * already there neither count nor move.
 */
#include "bench_netlist.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lcs::tool {

namespace {

// The result points into the caller's characters, nothing is copied. The casts matter: isspace is
// undefined for negative char values, which bytes above 127 can be.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Refuses the characters the row syntax itself uses, so a stray bracket or '=' cannot end up
// inside a name. It also catches the empty argument that split_call yields for "AND(a,,b)".
bool valid_name(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '(' || c == ')' || c == '=')
      return false;
  return true;
}

// "KEYWORD(args)" into its keyword and the comma-separated arguments; false when malformed.
bool split_call(std::string_view s, std::string_view* keyword,
                std::vector<std::string_view>* args) {
  size_t open = s.find('(');
  // With a '(' present and ')' as the last character, open is at most size - 2, so the length
  // computed below cannot wrap. Further brackets stay in the arguments, where valid_name refuses
  // them.
  if (open == std::string_view::npos || s.empty() || s.back() != ')') return false;
  *keyword = trim(s.substr(0, open));
  std::string_view inner = s.substr(open + 1, s.size() - open - 2);
  args->clear();
  // Blank brackets mean no arguments rather than one empty one: parse_bench can then accept
  // "VDD()" and refuse "AND()" for its missing input.
  if (trim(inner).empty()) return true;
  size_t start = 0;
  while (true) {
    size_t comma = inner.find(',', start);
    args->push_back(
        trim(inner.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

namespace {

std::uint64_t hash_name(std::string_view s) {  // FNV-1a
  std::uint64_t h = 14695981039346656037ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace

// The mask replaces a modulo and needs a power-of-two table, which grow keeps (64, 128, 256 ...).
// The probe has no end test: it stops because intern leaves at least half the slots empty. The
// table must not be empty when this is called.
size_t NetNames::slot_of(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash_name(name) & mask;; i = (i + 1) & mask)
    if (slots_[i] == kNone || (*this)[slots_[i]] == name) return i;
}

// Only the index is rebuilt; ids and characters stay as they are. The ids being put back all have
// different names, so slot_of ends on an empty slot for each of them.
void NetNames::grow() {
  std::vector<NetId> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, kNone);
  for (NetId id : old)
    if (id != kNone) slots_[slot_of((*this)[id])] = id;
}

NetId NetNames::intern(std::string_view name) {
  // Counts the name about to be added, so the first call (2 > 0) creates the table before slot_of
  // needs it, and the 33rd name (66 > 64) doubles it to 128. Growing has to come before slot_of,
  // since it changes every slot number.
  if ((end_.size() + 1) * 2 > slots_.size()) grow();  // at most half full
  const size_t slot = slot_of(name);
  if (slots_[slot] != kNone) return slots_[slot];
  // This may move the characters, so a view obtained from operator[] must not be kept across an
  // intern of a new name.
  chars_.append(name);
  end_.push_back(static_cast<std::uint32_t>(chars_.size()));
  return slots_[slot] = static_cast<NetId>(end_.size() - 1);
}

// Indexed by the enum's value: the order here must follow BenchType. parse_bench also finds gate
// types by comparing with these strings, so they must stay in upper case.
const char* type_name(BenchType t) {
  static const char* const kNames[] = {"AND",  "NAND", "OR",  "NOR", "XOR",
                                       "XNOR", "NOT",  "BUF", "VDD", "GND"};
  return kNames[static_cast<int>(t)];
}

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
  auto quoted = [&](NetId id) { return "'" + std::string(n.name(id)) + "'"; };
  // Not 0, because 0 is the row given to inputs whose row is missing, and those still count as
  // defined.
  constexpr int kUndefined = -1;

  // Definitions in file order, so that "first" names the earlier row.
  std::vector<std::pair<int, NetId>> defs;
  defs.reserve(n.inputs.size() + n.gates.size());
  for (size_t i = 0; i < n.inputs.size(); ++i) defs.emplace_back(row_of_input(i), n.inputs[i]);
  for (const BenchGate& g : n.gates) defs.emplace_back(g.row, g.out);
  // Inputs and gates were collected separately, so they are merged by row here. With a name
  // defined on rows 7 and 3, the problem is then put on row 7 and names row 3 as the first.
  std::stable_sort(defs.begin(), defs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> defined_at(n.names.size(), kUndefined);  // per name: row of its definition
  for (const auto& [row, id] : defs) {
    if (defined_at[id] != kUndefined)
      problem(row, quoted(id) + " is defined twice (first on row " +
                       std::to_string(defined_at[id]) + ")");
    else
      defined_at[id] = row;
  }
  // Gives the memory back before the loop search allocates its own tables; clear() would keep the
  // capacity.
  std::vector<std::pair<int, NetId>>().swap(defs);
  for (const BenchGate& g : n.gates)
    for (NetId a : n.ins(g))
      if (defined_at[a] == kUndefined) problem(g.row, quoted(a) + " is used but never defined");
  for (size_t i = 0; i < n.outputs.size(); ++i)
    if (defined_at[n.outputs[i]] == kUndefined)
      problem(i < output_rows.size() ? output_rows[i] : 0,
              "output " + quoted(n.outputs[i]) + " is never defined");

  // The walk needs one gate per name: with a name defined twice, gate_of would hold just the later
  // gate. So it runs only when the checks above found nothing.
  if (problems->size() == problems_before) {
    // Loops: a depth-first walk over the gate definitions.
    constexpr std::uint32_t kNoGate = ~std::uint32_t{0};
    std::vector<std::uint32_t> gate_of(n.names.size(), kNoGate);
    for (size_t i = 0; i < n.gates.size(); ++i)
      gate_of[n.gates[i].out] = static_cast<std::uint32_t>(i);
    std::vector<char> state(n.gates.size(), 0);  // 0 new, 1 on the stack, 2 done
    // Each entry is a gate and the position of its next input to visit. An explicit stack is used
    // because a chain of gates can be as long as the netlist, too deep for recursion.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
    for (size_t root = 0; root < n.gates.size() && problems->size() == problems_before; ++root) {
      if (state[root]) continue;
      stack.assign(1, {static_cast<std::uint32_t>(root), 0});
      state[root] = 1;
      while (!stack.empty()) {
        auto& [g, next] = stack.back();
        const BenchGate& gate = n.gates[g];
        if (next == gate.in_count) {
          state[g] = 2;
          stack.pop_back();
          continue;
        }
        // The position is advanced before descending, so the gate resumes at its following input.
        // g and next refer into the stack and must not be used after the emplace_back below, which
        // may move it.
        const std::uint32_t d = gate_of[n.fanins[gate.first_in + next++]];
        if (d == kNoGate) continue;
        // Meeting a gate that is still on the stack closes a loop. For a = AND(b, x) and b =
        // NOT(a), the walk goes from a to b and meets a again. One loop is enough: the problem
        // added here also ends the outer for.
        if (state[d] == 1) {
          problem(n.gates[d].row, "the netlist has a loop through " + quoted(n.gates[d].out));
          break;
        }
        if (state[d] == 0) {
          state[d] = 1;
          stack.emplace_back(d, 0);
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
  // Sorts just the problems added by this call, by row, and keeps the order of those on the same
  // row. The closing note is appended afterwards so that its row 0 does not bring it to the front.
  std::stable_sort(problems->begin() + problems_before, problems->end(),
                   [](const FileProblem& a, const FileProblem& b) { return a.row < b.row; });
  if (problems->size() - problems_before > kMaxFileProblems) {
    problems->resize(problems_before + kMaxFileProblems);
    problems->push_back({0, "further problems are not listed"});
  }
  return problems->size() == problems_before;
}

// Each row adds at most one problem and is then skipped. Its names are interned only after it has
// passed its checks, so a refused row leaves no names behind. An empty text gives an empty netlist
// and succeeds.
bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems) {
  *out = BenchNetlist{};
  const size_t problems_before = problems->size();
  auto problem = [&](int row, std::string msg) { problems->push_back({row, std::move(msg)}); };
  std::vector<int> input_rows, output_rows;
  std::string_view keyword;
  std::vector<std::string_view> args;
  std::vector<NetId> ins;

  int row = 0;
  size_t pos = 0;
  const std::string_view all(text);
  // Rows end at LF, CR LF or a lone CR, as in circuit files. Reading stops once the problems
  // found say enough (a file of garbage would otherwise give one per row).
  while (pos <= text.size() && problems->size() - problems_before < kMaxFileProblems) {
    size_t nl = text.find_first_of("\r\n", pos);
    std::string_view raw = all.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    // One past the size marks the last row as read; pos equal to the size still stands for an
    // empty final row.
    if (nl == std::string::npos)
      pos = text.size() + 1;
    else
      pos = nl + (text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n' ? 2 : 1);
    ++row;
    if (size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    const std::string_view s = trim(raw);
    if (s.empty()) continue;

    size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
      if (!split_call(s, &keyword, &args) || args.size() != 1 || !valid_name(args[0])) {
        problem(row, "expected INPUT(name), OUTPUT(name) or name = GATE(inputs)");
        continue;
      }
      std::string k = upper(keyword);
      if (k == "INPUT") {
        out->inputs.push_back(out->net(args[0]));
        input_rows.push_back(row);
      } else if (k == "OUTPUT") {
        out->outputs.push_back(out->net(args[0]));
        output_rows.push_back(row);
      } else {
        problem(row, "expected INPUT or OUTPUT, got '" + std::string(keyword) + "'");
      }
      continue;
    }

    // Tested before the row is parsed, so any row with '=' beyond the limit ends the reading, well
    // formed or not.
    if (out->gates.size() == kMaxNetlistGates) {
      // Nothing found after stopping here is a fault of the netlist: the limit alone is said.
      problems->resize(problems_before);
      problem(row, too_many_gates_message());
      return false;
    }
    const std::string_view name = trim(s.substr(0, eq));
    const std::string_view rhs = trim(s.substr(eq + 1));
    // The length test spares an upper-case copy of the right-hand side for every ordinary gate
    // row.
    const std::string rhs_upper = rhs.size() == 3 ? upper(rhs) : std::string();
    if (valid_name(name) && (rhs_upper == "VDD" || rhs_upper == "GND")) {
      // The constants, as ABC writes them: no inputs, no parentheses.
      out->add_gate(out->net(name), rhs_upper == "VDD" ? BenchType::Vdd : BenchType::Gnd, {}, row);
      continue;
    }
    if (!valid_name(name) || !split_call(rhs, &keyword, &args)) {
      problem(row, "expected name = GATE(inputs)");
      continue;
    }
    std::string type = upper(keyword);
    // Renamed before the lookup, so messages about a BUFF row say BUF.
    if (type == "BUFF") type = "BUF";
    static const BenchType kTypes[] = {
        BenchType::And,  BenchType::Nand, BenchType::Or,  BenchType::Nor, BenchType::Xor,
        BenchType::Xnor, BenchType::Not,  BenchType::Buf, BenchType::Vdd, BenchType::Gnd};
    const BenchType* known = std::find_if(std::begin(kTypes), std::end(kTypes),
                                          [&](BenchType t) { return type == type_name(t); });
    if (known == std::end(kTypes)) {
      problem(row, "unknown gate type '" + std::string(keyword) +
                       "' (known: AND NAND OR NOR XOR XNOR NOT BUF, and vdd and gnd)");
      continue;
    }
    bool names_ok = true;
    for (std::string_view a : args)
      if (!valid_name(a)) names_ok = false;
    if (!names_ok) {
      problem(row, "expected input names separated by ','");
      continue;
    }
    if (is_constant(*known)) {
      if (!args.empty()) {
        problem(row,
                type + " is a constant and takes no inputs, got " + std::to_string(args.size()));
        continue;
      }
    } else if (args.empty()) {
      problem(row, type + " needs at least one input");
      continue;
    }
    // The other gate types accept a single input, so "AND(a)" passes.
    if ((*known == BenchType::Not || *known == BenchType::Buf) && args.size() != 1) {
      problem(row, type + " takes one input, got " + std::to_string(args.size()));
      continue;
    }
    // One buffer serves all rows. It is separate from fanins, as add_gate requires.
    ins.clear();
    for (std::string_view a : args) ins.push_back(out->net(a));
    out->add_gate(out->net(name), *known, ins, row);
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
  // Reading stops at the cap, but check_names is uncapped and can go beyond it.
  if (found > kMaxFileProblems || (found == kMaxFileProblems && stopped)) {
    problems->resize(problems_before + kMaxFileProblems);
    problems->push_back({0, "further problems are not listed"});
  }
  return problems->size() == problems_before;
}

}  // namespace lcs::tool
