// Every gate kind of the kinds' table, end to end: written to a circuit file and read back,
// evaluated by the program's passes and by each of circuit-tool's sweeps, tabulated and tested,
// exported as Verilog and simulated by iverilog, built from a netlist, compared by equiv with
// netlists of every gate type, and placed from its palette button. What each kind computes and
// is called is written out here, so a kind that the table gains but some place forgets fails
// here by its name.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <set>
#include <sstream>

#include "app/palette_layout.h"
#include "circuit_builder.h"
#include "commands.h"
#include "compiled_eval.h"
#include "editor_fixture.h"
#include "files/circuit_file.h"
#include "sim/evaluation.h"
#include "tool_run.h"

namespace lcs::testing {
namespace {

// A gate's behaviour: its inputs and its output for (p, q) = out[p][q]; q is 0 for one input.
struct Function {
  const char* name;   // the kind's name in messages, and the .bench gate type
  const char* lower;  // its images' and its Verilog primitive's name
  int inputs;
  int out[2][2];
};

// The kinds, by the name the program gives them.
constexpr Function kKinds[] = {
    {"NOT", "not", 1, {{1, 1}, {0, 0}}}, {"OR", "or", 2, {{0, 1}, {1, 1}}},
    {"NOR", "nor", 2, {{1, 0}, {0, 0}}}, {"XOR", "xor", 2, {{0, 1}, {1, 0}}},
    {"AND", "and", 2, {{0, 0}, {0, 1}}}, {"NAND", "nand", 2, {{1, 1}, {1, 0}}},
};
// The gate types of the .bench form, which may have no kind of their own.
constexpr Function kNetlistTypes[] = {
    {"NOT", "not", 1, {{1, 1}, {0, 0}}}, {"BUF", "buf", 1, {{0, 0}, {1, 1}}},
    {"OR", "or", 2, {{0, 1}, {1, 1}}},   {"NOR", "nor", 2, {{1, 0}, {0, 0}}},
    {"XOR", "xor", 2, {{0, 1}, {1, 0}}}, {"XNOR", "xnor", 2, {{1, 0}, {0, 1}}},
    {"AND", "and", 2, {{0, 0}, {0, 1}}}, {"NAND", "nand", 2, {{1, 1}, {1, 0}}},
};

const Function* expected_of(GateKind k) {
  for (const Function& f : kKinds)
    if (std::string(gate_kind_name(k)) == f.name) return &f;
  return nullptr;
}

// The input vectors of a gate, in counting order, and what the gate's lamp shows on each.
std::vector<std::string> vectors_of(const Function& f) {
  return f.inputs == 1 ? std::vector<std::string>{"0", "1"}
                       : std::vector<std::string>{"00", "01", "10", "11"};
}
std::string lamps_of(const Function& f) {
  std::string s;
  for (const std::string& v : vectors_of(f))
    s += std::to_string(f.out[v[0] - '0'][f.inputs == 2 ? v[1] - '0' : 0]) + "\n";
  return s;
}
std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

// Input lines 1 (and 2), the gate, and lamp 0 on its output.
CircuitModel one_gate_circuit(GateKind k, const Function& f) {
  CircuitModel m;
  ModelBuilder b(m);
  const int p = b.input(100);
  const int q = f.inputs == 2 ? b.input(200) : 0;
  const GateRef g = b.gate(k, 300, 150);
  b.connect(p, g, 1);
  if (q) b.connect(q, g, 2);
  const int out = b.output(g);
  b.lamp(500, 150);
  b.connect_lamp(out, 0);
  return m;
}

std::string netlist_of(const Function& f) {
  return std::string("INPUT(a)\n") + (f.inputs == 2 ? "INPUT(b)\n" : "") +
         "OUTPUT(y)\ny = " + f.name + (f.inputs == 2 ? "(a, b)\n" : "(a)\n");
}

// The function of out (or of its complement) as a netlist of its minterms, from this test's truth
// table alone: per row that gives 1 an AND of the inputs or their negations, and the OR of those.
std::string minterm_netlist(const Function& f, bool complement) {
  std::string s = std::string("INPUT(a)\n") + (f.inputs == 2 ? "INPUT(b)\n" : "") +
                  "OUTPUT(y)\nna = NOT(a)\n" + (f.inputs == 2 ? "nb = NOT(b)\n" : "");
  std::string terms;
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < (f.inputs == 2 ? 2 : 1); ++q) {
      if ((f.out[p][q] == 1) == complement) continue;
      const std::string t = "t" + std::to_string(2 * p + q);
      s += t + " = AND(" + (p ? "a" : "na") +
           (f.inputs == 2 ? std::string(q ? ", b" : ", nb") : std::string()) + ")\n";
      terms += (terms.empty() ? "" : ", ") + t;
    }
  return s + "y = OR(" + terms + ")\n";
}

// Pixel by pixel, in the premultiplied colours that pixmaps hold (turned back into plain ones,
// partly transparent pixels may round differently).
bool same_image(const QImage& shown, const QImage& file) {
  const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage b = file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (a.isNull() || a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

class GateKindsTest : public EditorTest {};

TEST_F(GateKindsTest, EveryKindThroughFileEvaluationVerilogNetlistEquivalenceAndPalette) {
  ASSERT_EQ(std::system("command -v iverilog > /dev/null 2>&1"), 0) << "iverilog is not installed";
  std::set<std::string> names, tips;
  for (GateKind k : kAllGateKinds) {
    const std::string name = gate_kind_name(k);
    SCOPED_TRACE(name);
    const Function* f = expected_of(k);
    ASSERT_NE(f, nullptr) << "no expected behaviour for the kind " << name << " in this test";
    EXPECT_TRUE(names.insert(name).second) << "two kinds of one name";
    const std::vector<std::string> vectors = vectors_of(*f);
    const std::string lamps = lamps_of(*f);

    // The file: written, read back the same, and read by check.
    const CircuitModel c = one_gate_circuit(k, *f);
    std::string why;
    ASSERT_TRUE(check_invariants(c, &why)) << why;
    const std::string text =
        write_circuit_file(c, [](ButtonHandle h) { return "button" + std::to_string(h); });
    const CircuitFileReadResult back = parse_circuit_file(text);
    ASSERT_TRUE(back.ok) << text;
    EXPECT_EQ(structure_of(back.model), structure_of(c));
    work.write("kind.txt", text);
    const ToolRun check = tool({"check", "kind.txt"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_TRUE(check.out.find(" " + name + " 1 ") != std::string::npos ||
                check.out.find(" " + name + " 1,") != std::string::npos)
        << check.out;

    // Evaluation: the program's passes, then eval in each register width, table and test.
    std::string passes;
    for (const std::string& v : vectors) {
      CircuitModel e = c;
      for (size_t i = 0; i < v.size(); ++i) e.line_z[i] = v[i] - '0';
      evaluate(e);
      passes += std::to_string(e.line_z[e.butH[0].line - 1]) + "\n";
    }
    EXPECT_EQ(passes, lamps) << "the program's evaluation";
    for (auto width :
         {tool::SweepRegisters::Words, tool::SweepRegisters::Avx2, tool::SweepRegisters::Avx512}) {
      SCOPED_TRACE("registers " + std::to_string(static_cast<int>(width)));
      tool::limit_sweep_registers(width);
      const ToolRun eval = tool({"eval", "kind.txt"}, joined(vectors));
      EXPECT_EQ(eval.status, 0) << eval.err;
      EXPECT_EQ(eval.out, lamps);
    }
    tool::limit_sweep_registers(tool::SweepRegisters::Avx512);
    std::string rows;
    for (size_t r = 0; r < vectors.size(); ++r)
      rows += vectors[r] + " | " + lamps.substr(2 * r, 1) + "\n";
    const ToolRun table = tool({"table", "kind.txt"});
    EXPECT_EQ(table.out.substr(table.out.find('\n') + 1), rows) << table.err;
    work.write("kind.table", rows);
    EXPECT_EQ(tool({"test", "kind.txt", "kind.table"}).status, 0);

    // Verilog: the kind's primitive, simulated by iverilog on every vector.
    const ToolRun v = tool({"export-verilog", "--module", "dut", "kind.txt"});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find(std::string("  ") + f->lower + " g0 ("), std::string::npos) << v.out;
    work.write("dut.v", v.out);
    const int n = f->inputs;
    std::ostringstream tb;
    tb << "module tb;\n  reg [" << n - 1 << ":0] in;\n  wire out;\n  integer i;\n  dut d(";
    for (int i = n - 1; i >= 0; --i) tb << "in[" << i << "], ";
    tb << "out);\n  initial for (i = 0; i < " << (1 << n)
       << "; i = i + 1) begin in = i; #1 $display(\"%b\", out); end\nendmodule\n";
    work.write("tb.v", tb.str());
    ASSERT_EQ(std::system("iverilog -o sim tb.v dut.v > iverilog.log 2>&1"), 0)
        << work.read("iverilog.log");
    ASSERT_EQ(std::system("vvp -n sim > sim.txt 2>&1"), 0);
    EXPECT_EQ(work.read("sim.txt"), lamps) << "iverilog on the exported module";

    // A netlist of the gate, imported and evaluated; equiv against every gate type of its inputs.
    work.write("kind.bench", netlist_of(*f));
    const ToolRun im = tool({"import-bench", "kind.bench", "imported.txt"});
    ASSERT_EQ(im.status, 0) << im.err;
    EXPECT_EQ(tool({"eval", "imported.txt"}, joined(vectors)).out, lamps) << "imported";
    EXPECT_EQ(tool({"equiv", "kind.txt", "imported.txt"}).status, 0);
    for (const Function& t : kNetlistTypes) {
      if (t.inputs != f->inputs) continue;
      SCOPED_TRACE(std::string("equiv with ") + t.name);
      work.write("other.bench", netlist_of(t));
      const bool same = lamps_of(t) == lamps;
      const ToolRun eq = tool({"equiv", "kind.txt", "other.bench"});
      EXPECT_EQ(eq.status, same ? 0 : 1) << eq.out << eq.err;
      const ToolRun back_eq = tool({"equiv", "other.bench", "kind.txt"});
      EXPECT_EQ(back_eq.status, same ? 0 : 1) << back_eq.out << back_eq.err;
    }

    // Against the gate's truth table written out as minterms, and against its complement.
    for (const bool complement : {false, true}) {
      SCOPED_TRACE(complement ? "equiv with the complement's minterms" : "equiv with the minterms");
      work.write("minterms.bench", minterm_netlist(*f, complement));
      const ToolRun eq = tool({"equiv", "kind.txt", "minterms.bench"});
      EXPECT_EQ(eq.status, complement ? 1 : 0) << eq.out << eq.err;
    }

    // The palette: the kind's button in its slot with the kind's picture; a press and a click on
    // the canvas place a gate of the kind, which shows the kind's small picture.
    build_mode();
    Button* b = app->palette_button(k);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pos(), QPoint(kPaletteX, palette_y(traits(k).palette_slot)));
    EXPECT_TRUE(
        same_image(b->image().toImage(), QImage(QString("data/symbol/A%1.png").arg(f->lower))));
    EXPECT_FALSE(b->toolTip().isEmpty());
    EXPECT_TRUE(tips.insert(b->toolTip().toStdString()).second) << "two kinds of one tooltip";
    const size_t before = m().gates(k).size();
    place(k, 200 + 90 * index_of(k), 300);
    ASSERT_EQ(m().gates(k).size(), before + 1);
    const CanvasButton* placed = app->button(m().gates(k).back().button);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(same_image(placed->image().toImage(),
                           QImage(QString("data/symbol/A%1_mini.png").arg(f->lower))));
    app->but4->invoke();  // Erase mode, so that the next kind starts build mode afresh
  }
  EXPECT_EQ(names.size(), std::size(kKinds)) << "a kind of this test is not in the table";
}

}  // namespace
}  // namespace lcs::testing
