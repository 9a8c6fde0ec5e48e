// Evaluation: the gate rules, the skips, settling, feedback, lamps, and the differential test of
// the program's evaluation and display against the passes done literally.

#include "sim/evaluation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <random>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "circuit_builder.h"
#include "reference_passes.h"

namespace lcs::testing {
namespace {

using Method = EvaluationReport::Method;

std::string values_of(const CircuitModel& m) {
  std::string s;
  for (int v : m.line_z) s += std::to_string(v);
  return s;
}

// ---- Qt-free: the rules and the skips.

TEST(GateRules, TruthTablesThroughOneEvaluation) {
  struct Case {
    GateKind kind;
    int p, q, out;
  };
  const Case cases[] = {
      {GateKind::Not, 0, 0, 1},  {GateKind::Not, 1, 0, 0},  {GateKind::Or, 0, 0, 0},
      {GateKind::Or, 0, 1, 1},   {GateKind::Or, 1, 0, 1},   {GateKind::Or, 1, 1, 1},
      {GateKind::Nor, 0, 0, 1},  {GateKind::Nor, 0, 1, 0},  {GateKind::Nor, 1, 0, 0},
      {GateKind::Nor, 1, 1, 0},  {GateKind::Xor, 0, 0, 0},  {GateKind::Xor, 0, 1, 1},
      {GateKind::Xor, 1, 0, 1},  {GateKind::Xor, 1, 1, 0},  {GateKind::And, 0, 0, 0},
      {GateKind::And, 0, 1, 0},  {GateKind::And, 1, 0, 0},  {GateKind::And, 1, 1, 1},
      {GateKind::Nand, 0, 0, 1}, {GateKind::Nand, 0, 1, 1}, {GateKind::Nand, 1, 0, 1},
      {GateKind::Nand, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(gate_kind_name(c.kind)) + " p=" + std::to_string(c.p) +
                 " q=" + std::to_string(c.q));
    CircuitModel m;
    ModelBuilder b(m);
    const int p = b.input(100), q = b.input(200);
    GateRef g = b.gate(c.kind, 300, 150);
    b.connect(p, g, 1);
    if (c.kind != GateKind::Not) b.connect(q, g, 2);
    const int out = b.output(g);
    m.line_z[p - 1] = c.p;
    m.line_z[q - 1] = c.q;
    evaluate(m);
    EXPECT_EQ(m.line_z[out - 1], c.out);
  }
}

TEST(GateRules, TwoInputGateWithOnlyItsFirstInputKeepsItsOutput) {
  for (GateKind k : {GateKind::Or, GateKind::Nor, GateKind::Xor, GateKind::And, GateKind::Nand}) {
    for (int previous : {0, 1}) {
      SCOPED_TRACE(std::string(gate_kind_name(k)) + " previous " + std::to_string(previous));
      CircuitModel m;
      ModelBuilder b(m);
      const int p = b.input(100);
      GateRef g = b.gate(k, 300, 150);
      b.connect(p, g, 1);
      const int out = b.output(g);
      for (int pv : {0, 1}) {
        m.line_z[p - 1] = pv;
        m.line_z[out - 1] = previous;
        evaluate(m);
        EXPECT_EQ(m.line_z[out - 1], previous);
      }
    }
  }
}

TEST(GateRules, NoLinesMeansNothingToCompute) {
  CircuitModel m;
  ModelBuilder b(m);
  b.gate(GateKind::Nand, 300, 150);
  EXPECT_EQ(evaluate(m).pass_count, 1u);
  EXPECT_TRUE(m.line_z.empty());
}

// The NOT gate fed by its own output flips in every pass: after lines + 1 passes from 0 it is at
// 0 when the number of entries of `line` is odd and at 1 when it is even. Extra input lines and an
// erased line only change the count.
TEST(GateRules, SelfFedNotDependsOnTheParityOfTheLineCount) {
  for (int extra = 0; extra < 6; ++extra) {
    for (bool erase_one : {false, true}) {
      CircuitModel m;
      ModelBuilder b(m);
      GateRef g = b.gate(GateKind::Not, 300, 300);
      const int loop = b.output(g);
      b.connect(loop, g);
      for (int i = 0; i < extra; ++i) b.input(100 + 20 * i);
      if (erase_one && extra > 0) b.erase_line(2);
      const size_t lines = m.line.size();
      SCOPED_TRACE(std::to_string(lines) + " lines");
      evaluate(m);
      EXPECT_EQ(m.line_z[loop - 1], lines % 2 == 0 ? 1 : 0);
    }
  }
}

// A model the editor cannot make (from a damaged file, say): numbers naming no line count as
// unconnected, and a line written by two gates gets what the literal passes leave.
TEST(GateRules, DamagedModels) {
  CircuitModel m;
  ModelBuilder b(m);
  const int in = b.input(100);
  GateRef stray = b.gate(GateKind::Not, 300, 100);
  b.rec(stray).in1 = 99;
  b.rec(stray).out = in;
  GateRef first = b.gate(GateKind::Not, 300, 200), second = b.gate(GateKind::Nor, 300, 300);
  b.connect(in, first);
  const int shared = b.output(first);
  b.connect(in, second, 1);
  b.connect(shared, second, 2);
  b.rec(second).out = shared;
  for (int v : {0, 1}) {
    SCOPED_TRACE(v);
    m.line_z = {v, 0};
    CircuitModel expected = m;
    expected.butA[0].out = 0;  // the reference would index past the end; it skips the stray
    reference::AppendOnlyCanvas canvas;
    std::vector<std::string> lamps;
    reference::evaluate_passes(expected, canvas, lamps);
    evaluate(m);
    EXPECT_EQ(values_of(m), values_of(expected));
  }
}

// ---- Random circuits for the differential tests.

struct RandomOptions {
  bool feedback = false;
  int max_inputs = 4;
  int max_gates = 10;
  int max_lamps = 3;
};

// Gates are placed left to right. Without feedback an input is fed by an input line or by the
// output of a gate placed earlier; with feedback also by any gate's output, its own included.
// Some inputs stay unconnected, lines are shared between inputs, gates, lamps and lines are erased,
// and all values start random (the state an earlier evaluation may have left).
void random_circuit(ModelBuilder& b, std::mt19937& rng, const RandomOptions& o) {
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  CircuitModel& m = b.model();
  std::vector<int> sources;
  const int inputs = 1 + pick(o.max_inputs);
  for (int i = 0; i < inputs; ++i) sources.push_back(b.input(30 + 40 * i));
  const int gate_count = pick(o.max_gates + 1);
  std::vector<GateRef> gates;
  std::vector<int> outs;  // output line per gate, 0 for none
  for (int i = 0; i < gate_count; ++i) {
    GateRef g = b.gate(kAllGateKinds[pick(kGateKinds)], 220 + 45 * i, 40 + 10 * pick(60));
    gates.push_back(g);
    outs.push_back(0);
    // Feedback needs the output line to exist before later gates choose their inputs.
    if (o.feedback && chance(0.9)) outs.back() = b.output(g);
  }
  for (int i = 0; i < gate_count; ++i) {
    const int ins = gates[i].kind == GateKind::Not ? 1 : 2;
    for (int which = 1; which <= ins; ++which) {
      if (chance(0.1)) continue;  // unconnected
      std::vector<int> pool = sources;
      if (o.feedback) {
        for (int k : outs)
          if (k) pool.push_back(k);
      }
      b.connect(pool[pick(static_cast<int>(pool.size()))], gates[i], which);
    }
    if (!o.feedback && chance(0.9)) {
      outs[i] = b.output(gates[i]);
      sources.push_back(outs[i]);
    }
  }
  std::vector<int> all_lines;
  for (size_t k = 1; k <= m.line.size(); ++k) all_lines.push_back(static_cast<int>(k));
  const int lamps = pick(o.max_lamps + 1);
  for (int i = 0; i < lamps; ++i) {
    const int n = b.lamp(260 + 45 * gate_count + 30 * i, 40 + 10 * pick(60));
    if (chance(0.8)) b.connect_lamp(all_lines[pick(static_cast<int>(all_lines.size()))], n);
  }
  if (gate_count > 0 && chance(0.2)) b.erase_gate(gates[pick(gate_count)]);
  if (lamps > 0 && chance(0.2)) b.erase_lamp(pick(lamps));
  if (chance(0.15)) b.erase_line(all_lines[pick(static_cast<int>(all_lines.size()))]);
  for (int& v : m.line_z) v = pick(2);
}

// Thousands of bare models: our values against the literal passes, without and with feedback.
TEST(EvaluationDifferential, ValuesEqualTheLiteralPasses) {
  std::mt19937 rng(20261218);
  int topological = 0, passes = 0, skipped_by_period = 0;
  for (int round = 0; round < 4000; ++round) {
    RandomOptions o;
    o.feedback = round % 2 == 1;
    o.max_gates = round % 10 == 0 ? 40 : 10;
    o.max_inputs = round % 10 == 0 ? 6 : 4;
    CircuitModel m;
    ModelBuilder b(m);
    random_circuit(b, rng, o);
    std::string err;
    ASSERT_TRUE(check_invariants(m, &err)) << err;
    for (int step = 0; step < 3; ++step) {
      CircuitModel expected = m;
      reference::AppendOnlyCanvas canvas;
      std::vector<std::string> lamps;
      reference::evaluate_passes(expected, canvas, lamps);
      EvaluationReport r = evaluate(m);
      ASSERT_EQ(values_of(m), values_of(expected)) << "round " << round << " step " << step;
      topological += r.method == Method::Topological;
      passes += r.method == Method::Passes;
      skipped_by_period += r.method == Method::Passes && r.passes_run < r.pass_count;
      // Toggle an input, as the next press on a line button would.
      int k = 1 + static_cast<int>(rng() % m.line.size());
      m.line_z[k - 1] ^= 1;
    }
  }
  // Both methods, and the jump over whole periods, were exercised.
  EXPECT_GT(topological, 1000);
  EXPECT_GT(passes, 1000);
  EXPECT_GT(skipped_by_period, 100);
}

// Oscillating rings of every length, each fed through its XOR gate by a chain that settles slowly
// (its gates visited against the chain's order) and feeding a chain of NOT gates, also against
// the order, with lines added only to change the pass count. Every start state of the ring must
// end where the last of the literal passes leaves it.
TEST(EvaluationDifferential, RingsWithChainsBeforeAndAfter) {
  for (int ring = 1; ring <= 5; ++ring) {
    for (int chain : {0, 3}) {
      for (int extra = 0; extra <= 5; ++extra) {
        CircuitModel m;
        ModelBuilder b(m);
        const int in = b.input(50);
        // The chain before: AND gates numbered against their order, so one pass moves a value
        // one gate on.
        std::vector<GateRef> lead;
        for (int i = 0; i < chain; ++i) lead.push_back(b.gate(GateKind::And, 400 - 50 * i, 100));
        int feed = in;
        for (int i = chain - 1; i >= 0; --i) {
          b.connect(feed, lead[i], 1);
          b.connect(in, lead[i], 2);
          feed = b.output(lead[i]);
        }
        std::vector<GateRef> g;
        std::vector<int> out;
        for (int i = 0; i < ring; ++i) {
          g.push_back(b.gate(i == 0 ? GateKind::Xor : GateKind::Not, 500 + 50 * i, 300));
          out.push_back(b.output(g.back()));
        }
        for (int i = 0; i < ring; ++i) b.connect(out[i], g[(i + 1) % ring], 1);
        b.connect(feed, g[0], 2);
        // The chain after, NOT gates placed last first.
        std::vector<GateRef> tail;
        for (int i = 0; i < chain; ++i) tail.push_back(b.gate(GateKind::Not, 900 - 50 * i, 500));
        int from = out[ring - 1];
        for (int i = chain - 1; i >= 0; --i) {
          b.connect(from, tail[i]);
          from = b.output(tail[i]);
        }
        for (int i = 0; i < extra; ++i) b.input(60 + 10 * i);
        for (int start = 0; start < (1 << ring); ++start) {
          for (int input : {0, 1}) {
            for (int i = 0; i < ring; ++i) m.line_z[out[i] - 1] = (start >> i) & 1;
            m.line_z[in - 1] = input;
            CircuitModel expected = m;
            reference::AppendOnlyCanvas canvas;
            std::vector<std::string> lamps;
            reference::evaluate_passes(expected, canvas, lamps);
            CircuitModel ours = m;
            evaluate(ours);
            ASSERT_EQ(values_of(ours), values_of(expected))
                << "ring " << ring << " chain " << chain << " extra " << extra << " start " << start
                << " input " << input;
          }
        }
      }
    }
  }
}

// A ring of NOT gates closed through an XOR gate fed by an input line, its gates visited against
// the ring's order, so that one pass moves a change one gate on and the state needs about twice
// the ring's length to repeat, longer than the passes: no period is found and every pass runs.
// Passes that follow the changes compute only the gates at the moving fronts.
// The values start settled: the ring alternates and its input makes the XOR gate agree.
CircuitModel ring_against_order(int gates, int* input) {
  CircuitModel m;
  ModelBuilder b(m);
  *input = b.input(50);
  std::vector<GateRef> g;
  std::vector<int> out;
  g.push_back(b.gate(GateKind::Xor, 200, 300));
  out.push_back(b.output(g.back()));
  for (int i = 1; i < gates; ++i) {
    g.push_back(b.gate(GateKind::Not, 200 + 10 * i, 300));
    out.push_back(b.output(g.back()));
  }
  for (int i = 0; i < gates; ++i) b.connect(out[i], g[(i + 1) % gates], 1);
  b.connect(*input, g[0], 2);
  std::reverse(m.butA.begin(), m.butA.end());
  for (int i = 0; i < gates; ++i) m.line_z[out[i] - 1] = i % 2;
  m.line_z[*input - 1] = gates % 2 == 0;  // XOR(input, last) must give 0
  return m;
}

TEST(EvaluationDifferential, PassesFollowTheChangesOnALongRingAgainstItsOrder) {
  for (int gates : {2, 3, 17, 64, 301, 1001}) {
    SCOPED_TRACE(gates);
    int input = 0;
    CircuitModel m = ring_against_order(gates, &input);
    std::string err;
    ASSERT_TRUE(check_invariants(m, &err)) << err;
    for (int toggle = 0; toggle < 6; ++toggle) {
      CircuitModel expected = m;
      struct NoCanvas {  // only the values are compared here
        void add(int, int, int, int, const std::string&) {}
      } canvas;
      std::vector<std::string> lamps;
      reference::evaluate_passes(expected, canvas, lamps);
      EvaluationReport r = evaluate(m);
      ASSERT_EQ(values_of(m), values_of(expected)) << "toggle " << toggle;
      // The literal passes compute every gate in every pass; each toggle so far started one
      // front, and a front costs about two gates a pass.
      const std::size_t literal = r.pass_count * static_cast<std::size_t>(gates);
      if (gates > 300) {
        EXPECT_LT(r.gates_computed * 10, literal) << r.gates_computed;
      }
      m.line_z[input - 1] ^= 1;
    }
  }
}

// A line written by two gates (only in a damaged model): the later writer's value is undone by
// the earlier one in the next pass, which a pass that follows changes must see too.
TEST(EvaluationDifferential, LinesWithTwoWritersEqualTheLiteralPasses) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    RandomOptions o;
    o.feedback = true;
    CircuitModel m;
    ModelBuilder b(m);
    random_circuit(b, rng, o);
    std::vector<GateRecord*> writers;
    for (GateKind k : kAllGateKinds)
      for (GateRecord& g : m.gates(k))
        if (g.out != 0) writers.push_back(&g);
    if (writers.size() < 2) continue;
    writers[rng() % writers.size()]->out = writers[rng() % writers.size()]->out;
    CircuitModel expected = m;
    reference::AppendOnlyCanvas canvas;
    std::vector<std::string> lamps;
    reference::evaluate_passes(expected, canvas, lamps);
    evaluate(m);
    ASSERT_EQ(values_of(m), values_of(expected)) << "round " << round;
  }
}

// ---- Through the application: values, lamps and the canvas.

class EvaluationAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start_app();
    ASSERT_TRUE(app->startup_ok());
  }
};

TEST_F(EvaluationAppTest, NotGateToLampThroughRun) {
  CircuitBuilder b(*app);
  const int in = b.input(200);
  GateRef g = b.gate(GateKind::Not, 300, 200);
  b.connect(in, g);
  const int out = b.output(g);
  const int lamp = b.lamp(450, 260);
  b.connect_lamp(out, lamp);
  app->but6->invoke();
  EXPECT_EQ(values_of(app->model), "01");
  EXPECT_EQ(colour_at(150, 200), "#00bfff");  // line 1's first stroke
  EXPECT_EQ(colour_at(340, 200), "#dc143c");  // line 2's first stroke
  EXPECT_EQ(colour_at(450, 260), "#dc143c");  // line 2's end in the lamp
  EXPECT_EQ(b.lamp_button(lamp)->background().toStdString(), "#AAAA00");
  EXPECT_EQ(b.line_button(in)->background().toStdString(), "#d3d3d3");
}

// NAND feeds AND feeds XOR feeds NOR feeds OR feeds NOT: each gate is visited before the one
// feeding it, so every pass moves the values one gate on. One evaluation still settles the chain.
TEST_F(EvaluationAppTest, ChainAgainstTheEvaluationOrderSettlesInOneEvaluation) {
  CircuitBuilder b(*app);
  const int a = b.input(100), c = b.input(500);
  const GateKind kinds[] = {GateKind::Nand, GateKind::And, GateKind::Xor,
                            GateKind::Nor,  GateKind::Or,  GateKind::Not};
  int previous = a;
  std::vector<int> outs;
  for (int i = 0; i < 6; ++i) {
    GateRef g = b.gate(kinds[i], 250 + 120 * i, 300);
    b.connect(previous, g, 1);
    if (kinds[i] != GateKind::Not) b.connect(i % 2 == 0 ? a : c, g, 2);
    previous = b.output(g);
    outs.push_back(previous);
  }
  const int lamp = b.lamp(1000, 300);
  b.connect_lamp(previous, lamp);
  app->but6->invoke();  // run, all inputs 0
  // NAND(0,0)=1, AND(1,0)=0, XOR(0,0)=0, NOR(0,0)=1, OR(1,0)=1, NOT(1)=0.
  EXPECT_EQ(values_of(app->model), "00100110");
  b.line_button(a)->invoke_press();  // a = 1
  // NAND(1,1)=0, AND(0,0)=0, XOR(0,1)=1, NOR(1,0)=0, OR(0,1)=1, NOT(1)=0.
  EXPECT_EQ(values_of(app->model), "10001010");
  b.line_button(c)->invoke_press();  // c = 1
  // NAND(1,1)=0, AND(0,1)=0, XOR(0,1)=1, NOR(1,1)=0, OR(0,1)=1, NOT(1)=0.
  EXPECT_EQ(values_of(app->model), "11001010");
  b.line_button(a)->invoke_press();  // a = 0
  // NAND(0,0)=1, AND(1,1)=1, XOR(1,0)=1, NOR(1,1)=0, OR(0,0)=0, NOT(0)=1.
  EXPECT_EQ(values_of(app->model), "01111001");
  EXPECT_EQ(b.lamp_button(lamp)->background().toStdString(), "#AAAA00");
}

TEST_F(EvaluationAppTest, SelfFedNotIsDrawnInTheColourOfTheLastPass) {
  for (int lines : {1, 2, 3, 4}) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    app->model.reset();
    CircuitBuilder b(*app);
    GateRef g = b.gate(GateKind::Not, 300, 300 + 60 * lines);
    const int loop = b.output(g);
    b.connect(loop, g);
    for (int i = 1; i < lines; ++i) b.input(100 + 10 * i);
    app->zikkou1();
    const char* want = lines % 2 == 0 ? "#dc143c" : "#00bfff";
    const Line& l = app->model.line[loop - 1];
    EXPECT_EQ(app->model.line_z[loop - 1], lines % 2 == 0 ? 1 : 0);
    EXPECT_EQ(colour_at(l[0] + 5, l[1]), want);
  }
}

// An unconnected lamp keeps whatever background it has; a connected one follows its line.
TEST_F(EvaluationAppTest, UnconnectedLampsKeepTheirBackground) {
  CircuitBuilder b(*app);
  const int in = b.input(200);
  GateRef g = b.gate(GateKind::Not, 300, 200);
  b.connect(in, g);
  const int out = b.output(g);
  const int connected = b.lamp(450, 200), loose = b.lamp(450, 300), odd = b.lamp(450, 400);
  b.connect_lamp(out, connected);
  b.lamp_button(odd)->set_background("#AAAA00");
  app->but6->invoke();
  EXPECT_EQ(b.lamp_button(connected)->background().toStdString(), "#AAAA00");
  EXPECT_EQ(b.lamp_button(loose)->background().toStdString(), "#888888");
  EXPECT_EQ(b.lamp_button(odd)->background().toStdString(), "#AAAA00");
}

// Random circuits in the running program: after every evaluation the line values, every lamp's
// background and the canvas colour along every segment equal those of the literal passes, run on a
// copy with an append-only canvas that started from the same picture.
TEST_F(EvaluationAppTest, DisplayEqualsTheLiteralPasses) {
  std::mt19937 rng(7);
  CanvasItemStore& store = app->can1->store();
  for (int round = 0; round < 150; ++round) {
    app->model.reset();
    store.clear();
    app->draw_rails();
    CircuitBuilder b(*app);
    RandomOptions o;
    o.feedback = round % 2 == 1;
    random_circuit(b, rng, o);

    CircuitModel expected = app->model;
    reference::AppendOnlyCanvas canvas;
    for (const CanvasItem& it : store.items()) canvas.add(it.x1, it.y1, it.x2, it.y2, it.colour);
    std::vector<std::string> lamps;
    for (const LampRecord& l : app->model.butH) {
      CanvasButton* button = app->button(l.button);
      lamps.push_back(button ? button->background().toStdString() : "#888888");
    }

    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
      reference::evaluate_passes(expected, canvas, lamps);
      app->zikkou1();
      // After the first evaluation only colours change: the lines are recoloured in place.
      EXPECT_EQ(app->can1->painted_lines().last_was_in_place(), step > 0);
      ASSERT_EQ(values_of(app->model), values_of(expected));
      for (size_t i = 0; i < app->model.butH.size(); ++i) {
        CanvasButton* lamp = app->button(app->model.butH[i].button);
        if (lamp) {
          EXPECT_EQ(lamp->background().toStdString(), lamps[i]) << "lamp " << i;
        }
      }
      for (size_t k = 0; k < app->model.line.size(); ++k) {
        for (const Segment& s : segments_of(app->model.line[k])) {
          for (int t : {0, 1, 2, 3, 4}) {
            const int x = s.x1 + (s.x2 - s.x1) * t / 4, y = s.y1 + (s.y2 - s.y1) * t / 4;
            EXPECT_EQ(colour_at(x, y), canvas.colour_at(x, y).value_or(""))
                << "line " << k + 1 << " at " << x << "," << y;
          }
        }
      }
      const int k = 1 + static_cast<int>(rng() % app->model.line.size());
      app->model.line_z[k - 1] ^= 1;
      expected.line_z[k - 1] ^= 1;
    }
    for (const LampRecord& l : app->model.butH) app->destroy_button(l.button);
    for (const LineButtonRecord& l : app->model.line_B) app->destroy_button(l.button);
    for (GateKind kind : kAllGateKinds)
      for (const GateRecord& g : app->model.gates(kind)) app->destroy_button(g.button);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// With feedback the values after a press depend on the values before it, so every Run has to start
// from those of the freshly opened circuit, all 0, however run mode was left. A NOR latch (set,
// reset) and an XOR that feeds itself (toggle), run for every input vector in turn: Run, a press
// on each input line that is 1 in line-number order, then Run again to pause; against the literal
// passes from all 0, line values and lamps, after the presses and after the pause.
TEST_F(EvaluationAppTest, EveryRunOfACircuitWithFeedbackStartsFromTheOpenedCircuit) {
  CircuitBuilder b(*app);
  const int set_line = b.input(100), reset_line = b.input(200), toggle = b.input(500);
  const GateRef g1 = b.gate(GateKind::Nor, 300, 150), g2 = b.gate(GateKind::Nor, 300, 300);
  const GateRef g3 = b.gate(GateKind::Xor, 300, 500);
  const int q = b.output(g1), q_bar = b.output(g2), t = b.output(g3);
  b.connect(reset_line, g1, 1);
  b.connect(q_bar, g1, 2);
  b.connect(set_line, g2, 1);
  b.connect(q, g2, 2);
  b.connect(toggle, g3, 1);
  b.connect(t, g3, 2);
  for (int k : {q, q_bar, t}) b.connect_lamp(k, b.lamp(600, 100 + 100 * k));
  const CircuitModel opened = app->model;
  const std::vector<int> inputs = {set_line, reset_line, toggle};

  auto shown = [&](const CircuitModel& m) {
    std::string s = values_of(m) + " |";
    for (const LampRecord& l : m.butH)
      s += app->button(l.button)->background() == reference::kLit ? " lit" : " dark";
    return s;
  };
  for (int v = 0; v < 8; ++v) {
    SCOPED_TRACE(v);
    CircuitModel ref = opened;
    std::vector<std::string> lamps(ref.butH.size(), reference::kDark);
    reference::AppendOnlyCanvas canvas;
    auto expected = [&] {
      std::string s = values_of(ref) + " |";
      for (const std::string& c : lamps) s += c == reference::kLit ? " lit" : " dark";
      return s;
    };
    app->but6->invoke();  // Run
    reference::evaluate_passes(ref, canvas, lamps);
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (!((v >> (inputs.size() - 1 - i)) & 1)) continue;
      b.line_button(inputs[i])->invoke_press();
      ref.line_z[inputs[i] - 1] = 1;
      reference::evaluate_passes(ref, canvas, lamps);
    }
    EXPECT_EQ(shown(app->model), expected()) << "after the presses";
    app->but6->invoke();  // pause: all values 0, evaluated once more
    ref = opened;
    reference::evaluate_passes(ref, canvas, lamps);
    EXPECT_EQ(shown(app->model), expected()) << "after the pause";
  }
}

}  // namespace
}  // namespace lcs::testing
