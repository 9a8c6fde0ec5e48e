// Minimal sums of products, expressions and the `expr` command: minimality against a brute force
// of this file's own, and every printed form against its source on every input vector.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

#include "bench_import.h"
#include "bench_netlist.h"
#include "circuit/model.h"
#include "commands.h"
#include "expression.h"
#include "files/circuit_file.h"
#include "function_source.h"
#include "kmap.h"
#include "minimise.h"
#include "synth.h"
#include "tool_run.h"
#include "truth_table.h"
#include "work_dir.h"

namespace lcs::tool {
namespace {

namespace fs = std::filesystem;

// ---- The reference: every product inside ON + DC, and the cheapest cover of ON by any of them,
// by a search over the first uncovered vector with memory of what each remainder costs. It knows
// nothing of primes. Vectors as in VectorSet: first input the most significant bit.
struct RefCost {
  int products = 0, literals = 0;
  bool operator==(const RefCost&) const = default;
  bool operator<(const RefCost& o) const {
    return products != o.products ? products < o.products : literals < o.literals;
  }
};

RefCost brute_force_minimum(int n, std::uint64_t on, std::uint64_t dc) {
  const std::uint32_t size = 1u << n;
  std::vector<std::pair<std::uint64_t, int>> products;  // vectors covered, literals
  // Each product: per input 0 (complemented), 1 (plain) or 2 (absent).
  std::uint32_t total = 1;
  for (int i = 0; i < n; ++i) total *= 3;
  for (std::uint32_t code = 0; code < total; ++code) {
    std::uint64_t covered = 0;
    int literals = 0;
    std::vector<int> digit(n);
    std::uint32_t c = code;
    for (int i = 0; i < n; ++i) digit[i] = c % 3, c /= 3, literals += digit[i] != 2;
    for (std::uint32_t v = 0; v < size; ++v) {
      bool in = true;
      for (int i = 0; i < n && in; ++i) {
        const int bit = (v >> (n - 1 - i)) & 1;
        in = digit[i] == 2 || digit[i] == bit;
      }
      if (in) covered |= std::uint64_t{1} << v;
    }
    if ((covered & ~(on | dc)) == 0) products.push_back({covered, literals});
  }
  std::unordered_map<std::uint64_t, RefCost> memo;
  std::function<RefCost(std::uint64_t)> best = [&](std::uint64_t left) -> RefCost {
    if (left == 0) return {};
    if (auto it = memo.find(left); it != memo.end()) return it->second;
    const int first = std::countr_zero(left);
    RefCost b{1 << 20, 0};
    for (const auto& [covered, literals] : products) {
      if (!((covered >> first) & 1)) continue;
      RefCost r = best(left & ~covered);
      r.products += 1;
      r.literals += literals;
      if (r < b) b = r;
    }
    memo[left] = b;
    return b;
  };
  return best(on & ~dc);
}

VectorSet set_of(int n, std::uint64_t bits) {
  VectorSet s(n);
  s.words[0] = bits;
  return s;
}

// Checks that the cover is one (every ON vector in a product, no product outside ON + DC) and
// that it costs what the brute force finds.
void expect_minimal(int n, std::uint64_t on, std::uint64_t dc) {
  SCOPED_TRACE("inputs " + std::to_string(n) + " on " + std::to_string(on) + " dc " +
               std::to_string(dc));
  const Minimised m = minimise(set_of(n, on), set_of(n, dc));
  ASSERT_TRUE(m.exact);
  std::uint64_t covered = 0;
  RefCost cost;
  for (const Cube& c : m.cubes) {
    for (std::uint32_t v = 0; v < (1u << n); ++v)
      if (c.contains(v)) covered |= std::uint64_t{1} << v;
    cost.products += 1;
    cost.literals += c.literals();
  }
  EXPECT_EQ(on & ~dc & ~covered, 0u) << "an ON vector is not covered";
  EXPECT_EQ(covered & ~(on | dc), 0u) << "a product covers an OFF vector";
  const RefCost ref = brute_force_minimum(n, on, dc);
  EXPECT_EQ(cost.products, ref.products);
  EXPECT_EQ(cost.literals, ref.literals);
}

TEST(Minimise, EveryFunctionOfUpToFourInputsIsMinimal) {
  for (int n = 0; n <= 3; ++n)
    for (std::uint64_t on = 0; on < (std::uint64_t{1} << (1u << n)); ++on) expect_minimal(n, on, 0);
  for (std::uint64_t on = 0; on < 65536; ++on) {
    expect_minimal(4, on, 0);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Minimise, RandomFunctionsWithDontCaresAreMinimal) {
  std::mt19937_64 rng(27);
  const struct { int inputs, count; } cases[] = {{3, 300}, {4, 1000}, {5, 300}, {6, 40}};
  for (const auto& c : cases) {
    const std::uint64_t all =
        c.inputs == 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << c.inputs)) - 1;
    for (int k = 0; k < c.count; ++k) {
      const std::uint64_t on = rng() & all;
      // Every third function without don't-cares, the others with a sparse or a dense set.
      const std::uint64_t dc = k % 3 == 0 ? 0 : (k % 3 == 1 ? rng() & rng() : rng()) & all & ~on;
      expect_minimal(c.inputs, on, dc);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Worked examples with the textbook's answers.
TEST(Minimise, TextbookCases) {
  struct Case {
    const char* name;
    int inputs;
    std::uint64_t on, dc;
    int products, literals;
  } cases[] = {
      {"majority", 3, 0b11101000, 0, 3, 6},
      {"parity of four: no two minterms merge", 4, 0x6996, 0, 8, 32},
      {"constant 1", 3, 0xff, 0, 1, 0},
      {"constant 0", 3, 0, 0, 0, 0},
      // The cyclic core of three inputs: six minterms, two covers of three products each.
      {"cyclic", 3, 0b01111110, 0, 3, 6},
      // BCD to a segment of a seven-segment display ("a"), codes 10 to 15 don't care.
      {"seven-segment a with don't-cares", 4, 0b0000001111101101, 0xfc00, 4, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Vector v is bit v; the table lists minterm 0 as the lowest bit.
    const Minimised m = minimise(set_of(c.inputs, c.on), set_of(c.inputs, c.dc));
    int literals = 0;
    for (const Cube& cube : m.cubes) literals += cube.literals();
    EXPECT_EQ(static_cast<int>(m.cubes.size()), c.products);
    EXPECT_EQ(literals, c.literals);
  }
}

// Up to eight inputs the answer is exact whatever the deadline: a passed one changes nothing.
TEST(Minimise, EightInputsAreExactWhateverTheDeadline) {
  std::mt19937_64 rng(8);
  VectorSet on(8), dc(8);
  for (std::uint64_t& w : on.words) w = rng();
  for (size_t i = 0; i < dc.words.size(); ++i) dc.words[i] = rng() & rng() & ~on.words[i];
  const Minimised late = minimise(on, dc, std::chrono::steady_clock::now());
  const Minimised free = minimise(on, dc);
  EXPECT_TRUE(late.exact);
  EXPECT_EQ(late.cubes, free.cubes);
}

// Beyond the exact range with a deadline already passed: a cover all the same, marked.
TEST(Minimise, PastTheDeadlineTheCoverIsRightButMarked) {
  std::mt19937_64 rng(5);
  const int n = 14;
  VectorSet on(n), dc(n);
  for (std::uint64_t& w : on.words) w = rng();
  const Minimised m = minimise(on, dc, std::chrono::steady_clock::now());
  EXPECT_FALSE(m.exact);
  VectorSet covered(n);
  for (const Cube& c : m.cubes)
    for (std::uint32_t v = 0; v < on.size(); ++v)
      if (c.contains(v)) {
        ASSERT_TRUE(on.has(v)) << "a product covers an OFF vector";
        covered.add(v);
      }
  EXPECT_EQ(covered.words, on.words);
}

// ---- Expressions.

std::string ones_of(const ExpressionSet& e, size_t output) {
  const std::vector<VectorSet> v = evaluate_expressions(e);
  std::string s;
  for (std::uint32_t x = 0; x < v[output].size(); ++x) s += v[output].has(x) ? '1' : '0';
  return s;
}

TEST(Expressions, GrammarTable) {
  struct Case {
    const char* text;
    const char* inputs;  // joined by spaces
    const char* table;   // output 0 over the vectors in counting order
  } cases[] = {
      {"f = a & b;", "a b", "0001"},
      {"f = a*b", "a b", "0001"},
      {"f = a b", "a b", "0001"},
      {"f = a | b;", "a b", "0111"},
      {"f = a + b", "a b", "0111"},
      {"f = a ^ b", "a b", "0110"},
      {"f = !a", "a", "10"},
      {"f = ~a", "a", "10"},
      {"f = a'", "a", "10"},
      {"f = (a + b)'", "a b", "1000"},
      {"f = a''", "a", "01"},
      {"f = 1", "", "1"},
      {"f = 0 + a 1", "a", "01"},
      // AND before XOR before OR.
      {"f = a + b c", "a b c", "00011111"},
      {"f = a ^ b c", "a b c", "00011110"},
      {"f = a + b ^ c", "a b c", "01101111"},
      {"f = !a b", "a b", "0100"},
      {"f = a (b + c)", "a b c", "00000111"},
      // Natural order of names; a declaration sets its own, unused inputs included.
      {"f = x10 x2", "x2 x10", "0001"},
      {"input c, b, a; f = a", "c b a", "01010101"},
      {"# a comment\r\nf = a # and another\n", "a", "01"},
      {"ab = ab1 _b", "_b ab1", "0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpressionSet e;
    std::string error;
    ASSERT_TRUE(parse_expressions(c.text, "expr", &e, &error)) << error;
    std::string inputs;
    for (const std::string& s : e.inputs) inputs += (inputs.empty() ? "" : " ") + s;
    EXPECT_EQ(inputs, c.inputs);
    EXPECT_EQ(ones_of(e, 0), c.table);
  }
}

TEST(Expressions, ErrorsSayWhereAndWhat) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"f = a + ;", "expr:1:9: expected a name or '('"},
      {"f = a &", "expr:1:8: expected a name or '('"},
      {"f = (a b", "expr:1:9: expected ')'"},
      {"f = a b)", "expr:1:8: ')' without its '('"},
      {"f a", "expr:1:3: expected '='"},
      {"f = a;\ng = 2 a;", "expr:2:5: expected 0, 1, a name or '(', found '2'"},
      {"f = a % b", "expr:1:7: unexpected '%'"},
      {"f = a & ;", "expr:1:9: expected a name or '('"},
      {"f = \x1b", "expr:1:5: unexpected byte 0x1B"},
      {"f = a; f = b;", "expr:1:8: output 'f' is defined twice (first on row 1)"},
      {"f = a;\ng = f b;", "expr:2:5: 'f' is an output; an expression may use only inputs"},
      {"input a; f = a b", "expr:1:16: 'b' is not one of the declared inputs"},
      {"", "expr: no output: write one statement NAME = EXPRESSION; per output"},
      {"= a", "expr:1:1: expected the name of an output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpressionSet e;
    std::string error;
    EXPECT_FALSE(parse_expressions(c.text, "expr", &e, &error));
    EXPECT_EQ(error, c.error);
  }
  // Deep nesting is refused, not a crash.
  ExpressionSet e;
  std::string error;
  EXPECT_FALSE(parse_expressions("f = " + std::string(100000, '(') + "a", "expr", &e, &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  EXPECT_FALSE(parse_expressions("f = " + std::string(100000, '!') + "a", "expr", &e, &error));
}

// ---- The command, through the door a user uses.

using lcs::testing::tool;
using lcs::testing::ToolRun;

// The printed text forms read back as expressions, output by output.
ExpressionSet read_back(const std::string& printed) {
  ExpressionSet e;
  std::string error;
  EXPECT_TRUE(parse_expressions(printed, "printed", &e, &error)) << error << "\n" << printed;
  return e;
}

// The printed forms compute `f` on every vector that is not a don't-care. Inputs the forms do not
// use are put back in by name.
void expect_same_function(const TabulatedFunction& f, const std::string& printed) {
  std::string declared = "input ";
  for (size_t i = 0; i < f.inputs.size(); ++i) declared += (i ? ", " : "") + f.inputs[i];
  const ExpressionSet e = read_back(f.inputs.empty() ? printed : declared + ";\n" + printed);
  ASSERT_EQ(e.outputs.size(), f.outputs.size());
  const std::vector<VectorSet> got = evaluate_expressions(e);
  for (size_t j = 0; j < f.outputs.size(); ++j) {
    EXPECT_EQ(e.outputs[j].name, f.outputs[j]);
    for (std::uint32_t v = 0; v < got[j].size(); ++v) {
      if (f.dc[j].has(v)) continue;
      ASSERT_EQ(got[j].has(v), f.on[j].has(v)) << f.outputs[j] << " on vector " << v;
    }
  }
}

TEST(ExprCommand, EveryShippedExampleInBothForms) {
  const fs::path examples = lcs::testing::source_data_dir() / "examples";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++seen;
    TabulatedFunction f;
    std::ostringstream err;
    ASSERT_TRUE(load_function_source(entry.path().string(), "", Order::Number, &f, err));
    for (const char* form : {"sop", "pos"}) {
      const ToolRun r = tool({"expr", "--form", form, entry.path().string()});
      ASSERT_EQ(r.status, 0) << r.err;
      expect_same_function(f, r.out);
    }
    // The table shipped beside it gives the same forms.
    fs::path table = entry.path();
    table.replace_extension(".table");
    EXPECT_EQ(tool({"expr", table.string()}).out, tool({"expr", entry.path().string()}).out);
  }
  EXPECT_GE(seen, 10);
}

TEST(ExprCommand, PrintedFormsOfTextbookCircuits) {
  const fs::path examples = lcs::testing::source_data_dir() / "examples";
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"08-majority.txt"}, "lamp0 = x1 x2 + x1 x3 + x2 x3;\n"},
      {{"04-half-adder.txt"}, "lamp0 = x1 x2' + x1' x2;\nlamp1 = x1 x2;\n"},
      {{"--form", "pos", "08-majority.txt"}, "lamp0 = (x1 + x2) (x1 + x3) (x2 + x3);\n"},
      {{"--syntax", "verilog", "04-half-adder.txt"},
       "assign lamp0 = x1 & ~x2 | ~x1 & x2;\nassign lamp1 = x1 & x2;\n"},
      {{"--syntax", "latex", "04-half-adder.txt"},
       "\\mathit{lamp}_{0} = x_{1} \\overline{x_{2}} + \\overline{x_{1}} x_{2}\n"
       "\\mathit{lamp}_{1} = x_{1} x_{2}\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"expr"};
    for (size_t i = 0; i < c.args.size(); ++i)
      args.push_back(i + 1 == c.args.size() ? (examples / c.args[i]).string() : c.args[i]);
    SCOPED_TRACE(args.back());
    const ToolRun r = tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// The small cones of the ISCAS-85 circuits (outputs that read at most 10 inputs), each as a
// netlist of its own: the printed form computes the cone on every input vector.
TEST(ExprCommand, SmallConesOfTheIscas85Circuits) {
  lcs::testing::TempWorkDir dir;
  int cones = 0;
  for (const auto& entry : fs::directory_iterator(LCS_ISCAS85_DIR)) {
    if (entry.path().extension() != ".bench") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    BenchNetlist n;
    std::vector<FileProblem> problems;
    ASSERT_TRUE(parse_bench(text.str(), &n, &problems));
    std::map<std::string, const BenchGate*> gate_of;
    for (const BenchGate& g : n.gates) gate_of[std::string(n.name(g.out))] = &g;
    int here = 0;
    for (const tool::NetId out_id : n.outputs) {
      const std::string out(n.name(out_id));
      if (here == 8) break;
      // The cone: its gates and the inputs it reads.
      std::set<std::string> seen, support;
      std::vector<const BenchGate*> gates;
      std::vector<std::string> todo{out};
      while (!todo.empty() && support.size() <= 10) {
        const std::string name = todo.back();
        todo.pop_back();
        if (!seen.insert(name).second) continue;
        auto it = gate_of.find(name);
        if (it == gate_of.end()) {
          support.insert(name);
          continue;
        }
        gates.push_back(it->second);
        for (tool::NetId i : n.ins(*it->second)) todo.emplace_back(n.name(i));
      }
      if (support.size() > 10 || support.size() < 2 || !todo.empty()) continue;
      ++here;
      std::string cone, declared = "input ";
      for (tool::NetId i_id : n.inputs)
        if (const std::string i(n.name(i_id)); support.count(i)) {
          cone += "INPUT(" + i + ")\n";
          declared += (declared.size() > 6 ? ", " : "") + i;
        }
      cone += "OUTPUT(" + out + ")\n";
      for (const BenchGate* g : gates) {
        cone += std::string(n.name(g->out)) + " = " + tool::type_name(g->type) + "(";
        const auto ins = n.ins(*g);
        for (size_t k = 0; k < ins.size(); ++k)
          cone += (k ? ", " : "") + std::string(n.name(ins[k]));
        cone += ")\n";
      }
      const fs::path file = dir.path() / "cone.bench";
      std::ofstream(file) << cone;
      SCOPED_TRACE(out);
      TabulatedFunction f;
      std::ostringstream ignored;
      ASSERT_TRUE(load_function_source(file.string(), "", Order::Number, &f, ignored));
      for (const char* form : {"sop", "pos"}) {
        // Up to 8 inputs the form is exact whatever the time; past that, a slow machine (or the
        // sanitizer build) may end the search at its deadline, and the form printed is marked
        // (status 3) but must still compute the cone.
        const ToolRun r = tool({"expr", "--form", form, "--time", "20", file.string()});
        if (support.size() <= 8)
          ASSERT_EQ(r.status, 0) << r.err;
        else
          ASSERT_TRUE(r.status == 0 || r.status == 3) << r.status << ": " << r.err;
        expect_same_function(f, r.out);
      }
    }
    cones += here;
  }
  EXPECT_GE(cones, 20);
}

// By position, x1 is the topmost input line and the lamps come top to bottom: a circuit whose
// line 1 is drawn below line 2 gives x1 and x2 the other way round.
TEST(ExprCommand, OrderByPositionFollowsTheDrawing) {
  lcs::testing::TempWorkDir dir;
  // x1 AND NOT x2 from expressions, drawn; then the line buttons swapped on screen.
  const fs::path circuit = dir.path() / "c.txt";
  ASSERT_EQ(tool({"synth", "--expr", "f = a b'", "-o", circuit.string()}).status, 0);
  std::ifstream in(circuit);
  std::stringstream text;
  text << in.rdbuf();
  CircuitFileReadResult r = parse_circuit_file(text.str());
  ASSERT_TRUE(r.ok);
  CircuitModel m = r.model;
  std::vector<LineButtonRecord*> buttons;
  for (LineButtonRecord& b : m.line_B)
    if (!b.empty()) buttons.push_back(&b);
  ASSERT_EQ(buttons.size(), 2u);
  std::swap(buttons[0]->y, buttons[1]->y);
  std::ofstream(circuit) << write_circuit_file(
      m, [](ButtonHandle h) { return "button" + std::to_string(h); });
  EXPECT_EQ(tool({"expr", circuit.string()}).out, "lamp0 = x1 x2';\n");
  EXPECT_EQ(tool({"expr", "--order", "position", circuit.string()}).out, "lamp0 = x1' x2;\n");
}

TEST(ExprCommand, ExpressionsAndTablesWithDontCares) {
  const ToolRun r = tool({"expr", "--form", "pos", "--expr", "f = a b + a c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "f = a (b + c);\n");
  const ToolRun bad = tool({"expr", "--expr", "f = a +;"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "expr:1:8: expected a name or '('\n");

  lcs::testing::TempWorkDir dir;
  // A teacher's table: the rows not given and the lamp values "-" do not matter, so the form is
  // the smallest that agrees on the rest.
  const fs::path table = dir.path() / "partial.table";
  std::ofstream(table) << "# x1 x2 x3 | lamps\n000 | 0\n001 | 1\n01- | 1\n100 | -\n111 | 0\n";
  const ToolRun t = tool({"expr", table.string()});
  EXPECT_EQ(t.status, 0) << t.err;
  // ON 001 010 011, OFF 000 111: two products of two literals (x1' x3 + x2 x3' or
  // x1' x2 + x1' x3), where without the don't-cares it takes more.
  EXPECT_EQ(std::count(t.out.begin(), t.out.end(), '+'), 1) << t.out;
  EXPECT_EQ(std::count(t.out.begin(), t.out.end(), 'x'), 4) << t.out;
  TabulatedFunction partial;
  std::ostringstream ignored;
  ASSERT_TRUE(load_function_source(table.string(), "", Order::Number, &partial, ignored));
  expect_same_function(partial, t.out);
  const fs::path contradiction = dir.path() / "contradiction.table";
  std::ofstream(contradiction) << "0- | 1\n01 | 0\n";
  const ToolRun c = tool({"expr", contradiction.string()});
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("contradiction.table:2: contradicts an earlier row"), std::string::npos)
      << c.err;
}

TEST(ExprCommand, WrongCommandLines) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"expr"},
           {"expr", "a", "b"},
           {"expr", "--form", "xor", "a"},
           {"expr", "--syntax", "c", "a"},
           {"expr", "--time", "0", "a"},
           {"expr", "--time", "2x", "a"},
           {"expr", "--expr", "f=a", "a"},
           {"expr", "--bogus", "a"},
       }) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(tool(args).status, 2);
  }
}

// Beyond eight inputs with no time to search: a right form all the same, said to be possibly not
// minimal, and exit status 3.
TEST(ExprCommand, HeuristicBeyondTheTimeIsMarked) {
  std::string e = "input ";
  for (int i = 1; i <= 16; ++i) e += (i > 1 ? ", x" : "x") + std::to_string(i);
  e += ";\nf = ";
  // A function with many primes: pairwise XORs ORed together.
  for (int i = 1; i <= 15; i += 2)
    e += (i > 1 ? " + " : "") + std::string("(x") + std::to_string(i) + " ^ x" +
         std::to_string(i + 1) + ") (x" + std::to_string((i + 2) % 16 + 1) + " + x" +
         std::to_string((i + 5) % 16 + 1) + "')";
  e += ";";
  const ToolRun r = tool({"expr", "--time", "0.001", "--expr", e});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.out.find("# possibly not minimal"), std::string::npos) << r.out;
  ExpressionSet source;
  std::string error;
  ASSERT_TRUE(parse_expressions(e, "expr", &source, &error)) << error;
  expect_same_function(tabulate(source), r.out.substr(0, r.out.find('#')));
}

// ---- synth: a table, a drawn circuit, and the circuit checked as a teacher checks one.

namespace synth_checks {

struct Box {
  int x1, y1, x2, y2;
  bool lamp;
  int cx, cy;
};

// What the user sees of a drawn circuit: inside the window's canvas when it says it fits, input
// buttons and lamps top to bottom in order, segments horizontal or vertical, none through the body
// of a gate or lamp (a line only touches a gate at its terminals and a lamp at its centre), and
// only the gates of the style.
void expect_drawn_well(const CircuitModel& m, bool fits, const std::string& style) {
  std::vector<Box> boxes;
  for (GateKind k : kAllGateKinds) {
    const std::string name = gate_kind_name(k);
    const bool allowed = style == "nand"  ? name == "NAND"
                         : style == "nor" ? name == "NOR"
                         : style == "xor" ? name != "NAND" && name != "NOR"
                                          : name == "NOT" || name == "AND" || name == "OR";
    if (!allowed) {
      EXPECT_TRUE(m.gates(k).empty()) << name << " gates in style " << style;
    }
    for (const GateRecord& g : m.gates(k))
      boxes.push_back({g.x - 13, g.y - 15, g.x + 13, g.y + 15, false, g.x, g.y});
  }
  for (const LampRecord& l : m.butH)
    boxes.push_back({l.x - 12, l.y - 10, l.x + 12, l.y + 10, true, l.x, l.y});
  if (fits) {
    for (const Box& b : boxes)
      EXPECT_TRUE(b.x1 > 100 && b.x2 < 1298 && b.y1 > 30 && b.y2 < 658)
          << "a gate or lamp outside the window at " << b.cx << "," << b.cy;
  }
  // No gate stands there for nothing: each output feeds a gate or a lamp.
  std::set<int> read;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) read.insert({g.in1, g.in2});
  for (const LampRecord& l : m.butH) read.insert(l.line);
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      EXPECT_TRUE(read.count(g.out)) << "the gate at " << g.x << "," << g.y << " feeds nothing";
  int previous = 0;
  for (const LineButtonRecord& r : m.line_B) {
    if (r.empty()) continue;
    EXPECT_GT(r.y, previous) << "input " << r.label << " stands above the one before it";
    previous = r.y;
  }
  previous = 0;
  for (const LampRecord& l : m.butH) {
    EXPECT_GT(l.y, previous) << "a lamp above the one before it";
    previous = l.y;
  }
  for (size_t k = 0; k < m.line.size(); ++k) {
    const std::vector<int>& v = m.line[k];
    ASSERT_EQ(v.size() % 4, 0u);
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
      const int x1 = v[i], y1 = v[i + 1], x2 = v[i + 2], y2 = v[i + 3];
      SCOPED_TRACE("line " + std::to_string(k + 1) + " segment " + std::to_string(i / 4));
      ASSERT_TRUE(x1 == x2 || y1 == y2);
      if (fits) {
        EXPECT_TRUE(std::max(x1, x2) < 1298 && std::min(y1, y2) > 30 && std::max(y1, y2) < 658);
      }
      for (const Box& b : boxes) {
        if (b.lamp && x2 == b.cx && y2 == b.cy) continue;
        const bool inside = std::max(x1, x2) > b.x1 && std::min(x1, x2) < b.x2 &&
                            std::max(y1, y2) > b.y1 && std::min(y1, y2) < b.y2;
        ASSERT_FALSE(inside) << "runs through the gate or lamp at " << b.cx << "," << b.cy;
      }
    }
  }
}

CircuitModel read_circuit(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  CircuitFileReadResult r = parse_circuit_file(text.str());
  EXPECT_TRUE(r.ok) << file;
  return r.model;
}

// synth, then test against the table (and, when given, equiv against expressions): the round
// trip a teacher makes.
void round_trip(const fs::path& table, const std::string& style, const fs::path& dir,
                const std::string& expressions = "") {
  SCOPED_TRACE(table.filename().string() + " in style " + style);
  const fs::path circuit = dir / ("synth-" + style + ".txt");
  const ToolRun s = tool({"synth", "--style", style, table.string(), "-o", circuit.string()});
  ASSERT_EQ(s.status, 0) << s.err;
  const bool fits = s.out.find("fits the program's window") != std::string::npos;
  EXPECT_TRUE(fits || s.out.find("larger than the 1298 x 658") != std::string::npos) << s.out;
  const ToolRun t = tool({"test", circuit.string(), table.string()});
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  expect_drawn_well(read_circuit(circuit), fits, style);
  if (!expressions.empty()) {
    const fs::path e = dir / "forms.expr";
    std::ofstream(e) << expressions;
    const ToolRun q = tool({"equiv", circuit.string(), e.string()});
    EXPECT_EQ(q.status, 0) << q.out << q.err;
  }
}

}  // namespace synth_checks

TEST(SynthCommand, EveryExampleTableInEveryStyle) {
  lcs::testing::TempWorkDir dir;
  const fs::path examples = lcs::testing::source_data_dir() / "examples";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".table") continue;
    ++seen;
    // The forms expr prints, with every input declared: equiv pairs inputs in order.
    const ToolRun forms = tool({"expr", entry.path().string()});
    ASSERT_EQ(forms.status, 0) << forms.err;
    TabulatedFunction f;
    std::ostringstream ignored;
    ASSERT_TRUE(load_function_source(entry.path().string(), "", Order::Number, &f, ignored));
    std::string declared = "input ";
    for (size_t i = 0; i < f.inputs.size(); ++i) declared += (i ? ", " : "") + f.inputs[i];
    for (const char* style : {"sop", "nand", "nor", "xor"})
      synth_checks::round_trip(entry.path(), style, dir.path(), declared + ";\n" + forms.out);
  }
  EXPECT_GE(seen, 10);
}

// The same round trip in-process for a thousand random tables: the circuit file's text, read back
// as Open reads it, against the table as test reads it.
TEST(SynthCommand, ThousandRandomTablesWithDontCares) {
  std::mt19937 rng(1000);
  const std::pair<const char*, SynthStyle> styles[] = {{"sop", SynthStyle::Sop},
                                                       {"nand", SynthStyle::Nand},
                                                       {"nor", SynthStyle::Nor},
                                                       {"xor", SynthStyle::Xor}};
  for (int k = 0; k < 1000; ++k) {
    const int n = 1 + static_cast<int>(rng() % 6), outputs = 1 + static_cast<int>(rng() % 3);
    std::string text = "# a random table\n";
    for (std::uint32_t v = 0; v < (1u << n); ++v) {
      if (v > 0 && k % 2 && rng() % 5 == 0) continue;  // a row not given: any value will do
      for (int i = n - 1; i >= 0; --i) text += ((v >> i) & 1) ? '1' : '0';
      text += " | ";
      for (int j = 0; j < outputs; ++j) {
        const unsigned r = rng() % 10;
        text += k % 2 && r == 0 ? '-' : r < 5 ? '1' : '0';
      }
      text += '\n';
    }
    SCOPED_TRACE(text);
    const auto& [style_name, style] = styles[k % 4];
    SCOPED_TRACE(style_name);
    TabulatedFunction f;
    std::vector<FileProblem> problems;
    ASSERT_TRUE(tabulate_truth_table(text, &f, &problems));
    const CircuitModel drawn = import_bench(synthesise(f, style, std::nullopt).netlist);
    const std::string file =
        write_circuit_file(drawn, [](ButtonHandle h) { return "button" + std::to_string(h); });
    CircuitFileReadResult back = parse_circuit_file(file);
    ASSERT_TRUE(back.ok);
    TruthTable table;
    ASSERT_TRUE(parse_truth_table(text, static_cast<size_t>(n), static_cast<size_t>(outputs),
                                  &table, &problems));
    const std::vector<RowFailure> failures = check_truth_table(back.model, table);
    ASSERT_TRUE(failures.empty()) << "row " << failures[0].row->number << " gives "
                                  << failures[0].actual;
    synth_checks::expect_drawn_well(back.model, n <= 4, style_name);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SynthCommand, FromExpressionsAndPlainWordsOnSize) {
  lcs::testing::TempWorkDir dir;
  const std::string forms = "s = a ^ b ^ c; carry = a b + a c + b c;";
  for (const char* style : {"sop", "nand", "nor", "xor"}) {
    SCOPED_TRACE(style);
    const fs::path circuit = dir.path() / "adder.txt";
    const ToolRun s = tool({"synth", "--style", style, "--expr", forms, "-o", circuit.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("fits the program's window"), std::string::npos) << s.out;
    const fs::path e = dir.path() / "adder.expr";
    std::ofstream(e) << forms;
    EXPECT_EQ(tool({"equiv", circuit.string(), e.string()}).status, 0);
    EXPECT_EQ(tool({"test", circuit.string(), "--expr", forms}).status, 0);
    EXPECT_EQ(tool({"test", circuit.string(), "--expr", "s = a b c; carry = a b;"}).status, 1);
  }
  // XOR gates factor parity: three inputs take two XOR gates, not the eight products' tree.
  const fs::path parity = dir.path() / "parity.txt";
  ASSERT_EQ(
      tool({"synth", "--style", "xor", "--expr", "p = a ^ b ^ c", "-o", parity.string()}).status,
      0);
  const CircuitModel m = synth_checks::read_circuit(parity);
  size_t gates = 0;
  for (GateKind k : kAllGateKinds) gates += m.gates(k).size();
  EXPECT_EQ(gates, 2u);
  // Ten inputs of random values: too many products for the window, and it says so.
  std::string big = "input a, b, c, d, e, f, g, h, i, j;\ny = 0";
  std::mt19937 rng(10);
  for (int t = 0; t < 200; ++t) {
    big += " + ";
    for (const char* v : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
      big += std::string(v) + (rng() % 2 ? " " : "' ");
  }
  const ToolRun large = tool({"synth", "--expr", big, "-o", (dir.path() / "big.txt").string()});
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_NE(large.out.find("larger than the 1298 x 658"), std::string::npos) << large.out;
}

TEST(SynthCommand, Refusals) {
  lcs::testing::TempWorkDir dir;
  const std::string out = (dir.path() / "c.txt").string();
  EXPECT_EQ(tool({"synth", "--expr", "f = a"}).status, 2) << "no -o";
  EXPECT_EQ(tool({"synth", "--style", "and", "--expr", "f = a", "-o", out}).status, 2);
  EXPECT_EQ(tool({"synth", "--expr", "f = 1", "-o", out}).status, 1) << "no input";
  EXPECT_FALSE(fs::exists(out));
  // A file that cannot be written leaves the old one as it was.
  std::ofstream(out) << "old";
  fs::create_directory(dir.path() / "c.txt.d");
  const ToolRun r = tool({"synth", "--expr", "f = a", "-o", (dir.path() / "c.txt.d").string()});
  EXPECT_EQ(r.status, 1);
  std::ifstream in(out);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "old");
}

// ---- kmap: the map a student draws, as text and by its pixels.

TEST(KmapCommand, TextOfAFourInputMapWithItsLoopsAndADontCare) {
  // b d + b' d': the corners and the middle square; 0001 does not matter and stays out.
  const ToolRun r = tool({"kmap", "--expr", "input a, b, c, d; f = b d + b' d';"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "f = b d + b' d';\n"
            "  A: b d\n"
            "  B: b' d'\n"
            "        c d\n"
            "  a b   00 01 11 10\n"
            "     00 1B 0  0  1B\n"
            "     01 0  1A 1A 0\n"
            "     11 0  1A 1A 0\n"
            "     10 1B 0  0  1B\n");
  lcs::testing::TempWorkDir dir;
  const fs::path table = dir.path() / "f.table";
  // The same with a don't-care at 0001 and 0011 given as 0.
  std::ofstream(table) << "0000 | 1\n0001 | -\n0011 | 0\n0010 | 1\n01-0 | 0\n01-1 | 1\n11-1 | 1\n"
                          "11-0 | 0\n1000 | 1\n1010 | 1\n10-1 | 0\n";
  const ToolRun t = tool({"kmap", table.string()});
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("     00 1B -  0  1B\n"), std::string::npos) << t.out;
}

TEST(KmapCommand, RefusesWhatItCannotDraw) {
  lcs::testing::TempWorkDir dir;
  EXPECT_EQ(tool({"kmap", "--expr", "f = a"}).status, 1) << "one input";
  EXPECT_EQ(tool({"kmap", "--expr", "f = a b c d e f g"}).status, 1) << "seven inputs";
  EXPECT_EQ(tool({"kmap", "--expr", "f = a b", "-o", (dir.path() / "k.jpg").string()}).status, 2);
  // A picture that cannot be written: the old file is kept.
  const fs::path folder = dir.path() / "k.png";
  fs::create_directory(folder);
  EXPECT_EQ(tool({"kmap", "--expr", "f = a b", "-o", folder.string()}).status, 1);
  EXPECT_TRUE(fs::is_directory(folder));
}

// The picture at chosen cells: a cell inside exactly one loop is that loop's colour laid lightly
// over white, a don't-care outside every loop grey, any other cell white. The cells are found by
// Gray code here: row r holds the row inputs gray(r), column c the column inputs gray(c).
TEST(KmapPicture, CellsShowTheirLoopsAndDontCares) {
  struct Case {
    const char* name;
    int inputs;
    std::vector<Cube> cover;
    std::vector<std::uint32_t> dont_care;
  } cases[] = {
      // b d and b' d' over a b c d (bits a = 8, b = 4, c = 2, d = 1).
      {"four inputs, corners", 4, {{0b0101, 0b0101}, {0b0101, 0b0000}}, {0b0001}},
      // a c e over six inputs (a = 32, c = 8, e = 2): only in the maps a b = 10 and 11.
      {"six inputs", 6, {{0b101010, 0b101010}}, {0b000000}},
      // x1' over two inputs.
      {"two inputs", 2, {{0b10, 0b00}}, {}},
  };
  auto gray = [](int i) { return i ^ (i >> 1); };
  auto blend = [](unsigned colour, int shift) {
    const int c = static_cast<int>((colour >> shift) & 0xff);
    return 255 - (255 - c) * 56 / 255;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.inputs;
    TabulatedFunction f;
    for (int i = 0; i < n; ++i) f.inputs.push_back("x" + std::to_string(i + 1));
    f.outputs = {"f"};
    f.on.assign(1, VectorSet(n));
    f.dc.assign(1, VectorSet(n));
    for (std::uint32_t v : c.dont_care) f.dc[0].add(v);
    for (std::uint32_t v = 0; v < (1u << n); ++v)
      for (const Cube& k : c.cover)
        if (k.contains(v) && !f.dc[0].has(v)) f.on[0].add(v);
    Minimised m;
    m.cubes = c.cover;
    const QImage image = kmap_picture(f, {m});
    ASSERT_FALSE(image.isNull());
    // Maps take the first n - 4 inputs; rows the next two (one for n = 2, 3), columns the rest.
    const int map_bits = std::max(0, n - 4), row_bits = n <= 3 ? 1 : 2;
    const int col_bits = n - map_bits - row_bits;
    const KmapLayout layout = kmap_layout(n);
    for (int mp = 0; mp < (1 << map_bits); ++mp)
      for (int r = 0; r < (1 << row_bits); ++r)
        for (int col = 0; col < (1 << col_bits); ++col) {
          const std::uint32_t v =
              (static_cast<std::uint32_t>(map_bits == 1 ? mp : gray(mp)) << (row_bits + col_bits)) |
              (static_cast<std::uint32_t>(row_bits == 1 ? r : gray(r)) << col_bits) |
              static_cast<std::uint32_t>(col_bits == 1 ? col : gray(col));
          int loops = 0, which = -1;
          for (size_t k = 0; k < c.cover.size(); ++k)
            if (c.cover[k].contains(v)) ++loops, which = static_cast<int>(k);
          if (loops > 1) continue;
          const auto [x, y] = kmap_cell_origin(layout, 0, mp, r, col);
          SCOPED_TRACE("map " + std::to_string(mp) + " row " + std::to_string(r) + " column " +
                       std::to_string(col));
          const QColor got = image.pixelColor(x + kKmapCell / 2, y + kKmapCell - 10);
          if (which >= 0) {
            const unsigned want = kmap_loop_colour(static_cast<size_t>(which));
            EXPECT_NEAR(got.red(), blend(want, 16), 3);
            EXPECT_NEAR(got.green(), blend(want, 8), 3);
            EXPECT_NEAR(got.blue(), blend(want, 0), 3);
          } else if (f.dc[0].has(v)) {
            EXPECT_EQ(got, QColor(0xd8, 0xd8, 0xd8));
          } else {
            EXPECT_EQ(got, QColor(Qt::white));
          }
        }
  }
}
}  // namespace
}  // namespace lcs::tool
