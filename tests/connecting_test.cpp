// Ending lines on gate inputs and lamps, and starting lines at gate outputs.

#include <gtest/gtest.h>

#include <functional>

#include "app/undo.h"
#include "editor_fixture.h"

namespace lcs::testing {
namespace {

class ConnectingTest : public EditorTest {
 protected:
  // Line 1 from the rail at height 200, one horizontal stroke to (250, 200).
  void line_to_250() {
    right_press(150, 200);
    drag_to(250, 200);
  }
};

struct ConnectorCase {
  const char* name;
  std::vector<QPoint> strokes;  // far ends of the drags, from a line begun at height 200
  GateKind kind;
  QPoint gate;
  Line expected;
  QPoint open_end;
};

TEST_F(ConnectingTest, GateConnector) {
  const ConnectorCase cases[] = {
      {"after a horizontal stroke",
       {{250, 200}},
       GateKind::Not,
       {400, 260},
       {100, 200, 250, 200, 250, 200, 250, 260, 250, 260, 387, 260},
       {250, 260}},
      {"replacing a last vertical stroke",
       {{250, 200}, {250, 400}},
       GateKind::And,
       {400, 300},
       {100, 200, 250, 200, 250, 200, 250, 310, 250, 310, 387, 310},
       {250, 310}},
      {"a single vertical stroke is not shortened",
       {{100, 400}},
       GateKind::Not,
       {400, 300},
       {100, 200, 100, 400, 100, 400, 100, 300, 100, 300, 387, 300},
       {100, 300}},
  };
  for (const ConnectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    const int n = place(c.kind, c.gate.x(), c.gate.y());
    right_press(150, 200);
    for (QPoint p : c.strokes) drag_to(p.x(), p.y());
    click_gate(c.kind, n);
    EXPECT_TRUE(dialogs.take().empty());
    EXPECT_EQ(m().line[0], c.expected);
    EXPECT_EQ(m().gates(c.kind)[n].in1, 1);
    EXPECT_EQ(m().line_x, c.open_end.x());
    EXPECT_EQ(m().line_y, c.open_end.y());
    EXPECT_EQ(m().nowx, 387);
    EXPECT_EQ(m().nowy, c.open_end.y());
    EXPECT_EQ(m().canN, 0);
    EXPECT_EQ(m().kaku, 1);
    // Everything is painted in the line colour, and no rubber band is left.
    EXPECT_EQ(colour_at(300, c.open_end.y()), "#00bfff");
    for (const CanvasItem& it : app->can1->store().items()) EXPECT_NE(it.colour, "#00ff00");
  }
}

// The replaced stroke may already show in line colour (here after a repaint by Create); it must
// not stay on screen as a wire that is no longer there.
TEST_F(ConnectingTest, ReplacedStrokeLeavesNoGhost) {
  place(GateKind::And, 400, 300);
  right_press(150, 200);
  drag_to(250, 200);
  drag_to(250, 400);
  app->seisaku();
  ASSERT_EQ(colour_at(250, 380), "#00bfff");
  click_gate(GateKind::And, 0);
  EXPECT_EQ(m().line[0].size(), 12u);
  EXPECT_EQ(colour_at(250, 300), "#00bfff");
  EXPECT_EQ(colour_at(250, 380), "#444444");
  EXPECT_EQ(colour_at(100, 200), "#00bfff");  // the rails are not drawn again for this stroke
}

// With the open end at x = 250: a gate needs X - 18 > 250, a lamp X > 250.
TEST_F(ConnectingTest, ReachRuleIsStrict) {
  struct Case {
    const char* name;
    bool lamp;
    int x;
    bool connected;
    std::vector<ShownBox> boxes;
  };
  const Case cases[] = {
      {"gate at 268", false, 268, false, {error(Text::OutOfReach)}},
      {"gate at 269", false, 269, true, {}},
      {"lamp at 250", true, 250, false, {}},
      {"lamp at 251", true, 251, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    const int n = c.lamp ? place_lamp(c.x, 300) : place(GateKind::Or, c.x, 300);
    line_to_250();
    if (c.lamp)
      click_lamp(n);
    else
      click_gate(GateKind::Or, n);
    EXPECT_EQ(dialogs.take(), c.boxes);
    EXPECT_EQ(m().canN, c.connected ? 0 : 1);
    EXPECT_EQ(c.lamp ? m().butH[n].line : m().butB[n].in1, c.connected ? 1 : 0);
    if (!c.connected) {
      EXPECT_EQ(m().line[0], (Line{100, 200, 250, 200}));
    }
  }
}

TEST_F(ConnectingTest, LampConnectorKeepsTheLastStroke) {
  place_lamp(400, 300);
  line_to_250();
  app->yazirusi();  // the lamp takes the line in any mode
  click_lamp(0);
  EXPECT_EQ(m().line[0], (Line{100, 200, 250, 200, 250, 200, 250, 300, 250, 300, 400, 300}));
  EXPECT_EQ(m().butH[0].line, 1);
  EXPECT_EQ(m().canN, 0);
  EXPECT_EQ(m().line_x, 250);
  EXPECT_EQ(m().line_y, 300);
  EXPECT_EQ(m().nowx, 400);
  EXPECT_EQ(m().nowy, 300);
  EXPECT_EQ(colour_at(250, 250), "#00bfff");
  EXPECT_TRUE(dialogs.take().empty());
}

// In1 first at Y + 10, then in2 at Y - 10; a third line finds no input and is refused silently.
// With the line on in1 erased, the next one goes to in1 again.
TEST_F(ConnectingTest, TwoInputGateTakesTwoLines) {
  place(GateKind::Xor, 400, 300);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    right_press(150, 100 * k);
    drag_to(250, 100 * k);
    click_gate(GateKind::Xor, 0);
  }
  EXPECT_TRUE(dialogs.take().empty());
  EXPECT_EQ(m().butD[0].in1, 1);
  EXPECT_EQ(m().butD[0].in2, 2);
  EXPECT_EQ(m().line[0].back(), 310);
  EXPECT_EQ(m().line[1].back(), 290);
  EXPECT_EQ(m().canN, 1);
  EXPECT_EQ(m().line[2], (Line{100, 300, 250, 300}));

  app->line_syou(1);
  click_gate(GateKind::Xor, 0);
  EXPECT_EQ(m().butD[0].in1, 3);
  EXPECT_EQ(m().butD[0].in2, 2);
  EXPECT_EQ(m().line[2].back(), 310);
}

// A two-input gate needs a drag since the line was opened; any gate or lamp needs a drawn line.
TEST_F(ConnectingTest, RefusedWithoutAMessage) {
  place(GateKind::Nand, 400, 300);
  place(GateKind::Not, 400, 400);
  place_lamp(500, 200);
  right_press(150, 200);
  const CircuitModel before = m();
  click_gate(GateKind::Nand, 0);  // kaku is 1
  click_gate(GateKind::Not, 0);   // a free input in reach, but the line is still empty
  click_lamp(0);                  // likewise
  EXPECT_EQ(m(), before);
  EXPECT_TRUE(dialogs.take().empty());

  // A NOT gate whose input is taken.
  drag_to(250, 200);
  click_gate(GateKind::Not, 0);
  right_press(150, 500);
  drag_to(250, 500);
  const CircuitModel taken = m();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(m(), taken);
  EXPECT_TRUE(dialogs.take().empty());
}

// Every refusal of the gestures that draw and connect: the circuit stays exactly as it was (but
// for the branch restore, which runs on every gate and lamp click), nothing is drawn, no step is
// recorded, and the user sees what the refusal shows: its error box, or nothing at all.
TEST_F(ConnectingTest, EveryRefusalLeavesTheCircuitAndShowsWhatItShows) {
  struct Case {
    const char* name;
    std::function<void()> setup, action;
    std::vector<ShownBox> boxes;  // shown by the action
    bool branch_restored = false;
  };
  // A branch of line 1 (from the rail at 200 to (250, 200)) opened at (200, 200), not dragged.
  auto branch_of_line_1 = [this] {
    line_to_250();
    place_lamp(600, 200);
    click_lamp(0);
    dialogs.answer_yes();
    right_press(200, 203);
    dialogs.take();
  };
  const Case cases[] = {
      {"a second line on a lamp that has one",
       [this] {
         place_lamp(400, 300);
         line_to_250();
         click_lamp(0);
         right_press(150, 250);
         drag_to(250, 250);
       },
       [this] { click_lamp(0); },
       {}},
      {"a lamp level with the open end",
       [this] {
         place_lamp(250, 300);
         line_to_250();
       },
       [this] { click_lamp(0); },
       {}},
      {"a lamp while the open line is empty",
       [this] {
         place_lamp(400, 300);
         right_press(150, 200);
       },
       [this] { click_lamp(0); },
       {}},
      {"a NOT gate whose input is taken",
       [this] {
         place(GateKind::Not, 400, 300);
         line_to_250();
         click_gate(GateKind::Not, 0);
         right_press(150, 250);
         drag_to(250, 250);
       },
       [this] { click_gate(GateKind::Not, 0); },
       {}},
      {"a NOT gate while the open line is empty",
       [this] {
         place(GateKind::Not, 400, 300);
         right_press(150, 200);
       },
       [this] { click_gate(GateKind::Not, 0); },
       {}},
      {"a two-input gate with both inputs taken",
       [this] {
         place(GateKind::And, 400, 300);
         for (int y : {100, 150, 200}) {
           right_press(150, y);
           drag_to(250, y);
           if (y != 200) click_gate(GateKind::And, 0);
         }
       },
       [this] { click_gate(GateKind::And, 0); },
       {}},
      {"a two-input gate with no drag since the branch was opened",
       [this, branch_of_line_1] {
         place(GateKind::Or, 400, 300);
         branch_of_line_1();
       },
       [this] { click_gate(GateKind::Or, 0); },
       {},
       true},
      {"a two-input gate after a drag that drew no preview",
       [this] {
         add_line({100, 200, 250, 200});
         place(GateKind::Xor, 400, 300);
         dialogs.answer_yes();
         right_press(200, 203);
         dialogs.take();
         drag(QPoint(200, 200), {QPoint(250, 250)});  // along the diagonal: nowx stays unset
       },
       [this] { click_gate(GateKind::Xor, 0); },
       {},
       true},
      {"a gate out of reach",
       [this] {
         place(GateKind::Nand, 268, 300);
         line_to_250();
       },
       [this] { click_gate(GateKind::Nand, 0); },
       {error(Text::OutOfReach)}},
      {"No to the loop question",
       [this] {
         place(GateKind::Not, 400, 260);
         choose(app->butg);
         dialogs.answer_yes();
         click_gate(GateKind::Not, 0);
         drag_to(413, 350);
         drag_to(300, 350);
         dialogs.take();
       },
       [this] {
         dialogs.answer_no();
         click_gate(GateKind::Not, 0);
       },
       {question(Text::Confirm, Text::LoopBackQuestion), error(Text::OutOfReach)}},
      {"a second line asked for at an output",
       [this] {
         place(GateKind::Nor, 400, 260);
         place_lamp(600, 300);
         choose(app->butg);
         dialogs.answer_yes();
         click_gate(GateKind::Nor, 0);
         drag_to(500, 260);
         click_lamp(0);
         choose(app->butg);
         dialogs.take();
       },
       [this] {
         dialogs.answer_yes();
         click_gate(GateKind::Nor, 0);
       },
       {question(Text::Confirm, Text::StartLineQuestion), error(Text::OutputTaken)}},
      {"No to the start question",
       [this] {
         place(GateKind::Or, 400, 260);
         choose(app->butg);
       },
       [this] {
         dialogs.answer_no();
         click_gate(GateKind::Or, 0);
       },
       {question(Text::Confirm, Text::StartLineQuestion)}},
      {"a right press on a line while a line is open",
       [this] { line_to_250(); },
       [this] { app->line_seisaku(150, 203); },
       {}},
      {"a right press without the line tool",
       [this] {
         line_to_250();
         place(GateKind::Not, 400, 300);
         click_gate(GateKind::Not, 0);
         choose(app->buta);
       },
       [this] { app->line_seisaku(150, 400); },
       {}},
      {"a release with no drag since the line was opened",
       [this] {
         line_to_250();
         place(GateKind::Not, 400, 400);
         click_gate(GateKind::Not, 0);  // the far end is now (387, 400), level with the next line
         right_press(150, 400);
       },
       [this] { drag(QPoint(100, 400), {}); },
       {}},
      {"a release after a drag along the diagonal only",
       [this] {
         line_to_250();
         place(GateKind::Not, 400, 300);
         click_gate(GateKind::Not, 0);  // the far end is now (387, 300)
         right_press(150, 400);
         app->can1_click(100, 400);
         app->can1_clicknow(150, 450);
       },
       [this] { app->can1_clickend(150, 450); },
       {}},
      {"a left press with the line tool",
       [this] { choose(app->butg); },
       [this] { app->can1_click(300, 300); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.setup();
    ASSERT_TRUE(dialogs.take().empty()) << "the setup showed a box";
    CircuitModel expected = m();
    if (c.branch_restored) {
      ASSERT_NE(expected.line_N2, 0) << "no branch is being drawn";
      expected.line_N = expected.line_N2;
      expected.line_N2 = 0;
    }
    const size_t items = app->can1->store().size();
    const size_t steps = app->history().undo_count();
    c.action();
    EXPECT_EQ(dialogs.take(), c.boxes);
    EXPECT_EQ(m(), expected);
    EXPECT_EQ(app->can1->store().size(), items) << "the refusal drew something";
    EXPECT_EQ(app->history().undo_count(), steps + (c.branch_restored ? 1 : 0));
  }
}

TEST_F(ConnectingTest, StartAtAGateOutput) {
  add_line({});
  add_line({});
  add_line({});
  place(GateKind::Nor, 400, 260);
  choose(app->butg);
  dialogs.answer_yes();
  click_gate(GateKind::Nor, 0);
  EXPECT_EQ(dialogs.take(),
            std::vector<ShownBox>{question(Text::Confirm, Text::StartLineQuestion)});
  EXPECT_EQ(m().butC[0].out, 4);
  EXPECT_EQ(m().line_N, 4);
  ASSERT_EQ(m().line.size(), 4u);
  EXPECT_TRUE(m().line[3].empty());
  EXPECT_EQ(m().line_z[3], 0);
  EXPECT_TRUE(m().line_B[3].empty());
  EXPECT_EQ(m().line_x, 413);
  EXPECT_EQ(m().line_y, 260);
  EXPECT_EQ(m().canN, 1);
  EXPECT_EQ(m().kaku, 1);

  // Drawn on to a lamp, then asked again at the same output: the output has its line.
  place_lamp(600, 300);
  drag_to(500, 260);
  click_lamp(0);
  ASSERT_EQ(m().canN, 0);
  choose(app->butg);
  dialogs.answer_yes();
  dialogs.answer_no();
  click_gate(GateKind::Nor, 0);
  click_gate(GateKind::Nor, 0);
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{question(Text::Confirm, Text::StartLineQuestion),
                                   error(Text::OutputTaken),
                                   question(Text::Confirm, Text::StartLineQuestion)}));
  EXPECT_EQ(m().line_N, 4);
  EXPECT_EQ(m().canN, 0);
  std::string err;
  EXPECT_TRUE(check_invariants(m(), &err)) << err;
}

TEST_F(ConnectingTest, NoGateClickWithoutLineOrLineTool) {
  place(GateKind::Not, 400, 260);
  app->yazirusi();
  const CircuitModel before = m();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(m(), before);
  EXPECT_TRUE(dialogs.take().empty());
}

// The gate's own output line clicked on the gate: the loop question comes first.
TEST_F(ConnectingTest, LoopQuestion) {
  place(GateKind::Not, 400, 260);
  choose(app->butg);
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  dialogs.take();

  dialogs.answer_no();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{question(Text::Confirm, Text::LoopBackQuestion),
                                                   error(Text::OutOfReach)}));
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);  // yes, but the open end is at X + 13
  EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{question(Text::Confirm, Text::LoopBackQuestion),
                                                   error(Text::OutOfReach)}));
  EXPECT_EQ(m().canN, 1);

  drag_to(413, 350);
  drag_to(300, 350);
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{question(Text::Confirm, Text::LoopBackQuestion)});
  EXPECT_EQ(m().butA[0].in1, 1);
  EXPECT_EQ(m().butA[0].out, 1);
  EXPECT_EQ(m().line[0],
            (Line{413, 260, 413, 350, 413, 350, 300, 350, 300, 350, 300, 260, 300, 260, 387, 260}));
  EXPECT_EQ(m().canN, 0);
}

// A branch of line 2 while five lines exist: a connection goes to line 2, and every click on a
// gate or lamp gives line_N its 5 back, also when it connects nothing.
TEST_F(ConnectingTest, BranchRestore) {
  struct Case {
    const char* name;
    bool lamp;
    int x;
    bool input_taken;
    Line branch;  // what line 2 holds after the click
    std::vector<ShownBox> boxes;
  };
  const Line drawn = {100, 250, 300, 250, 180, 250, 180, 330};
  const Case cases[] = {
      {"gate, connected",
       false,
       400,
       false,
       {100, 250, 300, 250, 180, 250, 180, 350, 180, 350, 387, 350},
       {}},
      {"gate refused by the reach rule", false, 190, false, drawn, {error(Text::OutOfReach)}},
      {"gate with its input taken", false, 400, true, drawn, {}},
      {"lamp, connected",
       true,
       400,
       false,
       {100, 250, 300, 250, 180, 250, 180, 330, 180, 330, 180, 350, 180, 350, 400, 350},
       {}},
      {"lamp left of the open end", true, 150, false, drawn, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    add_line({500, 100, 600, 100});
    add_line({100, 250, 300, 250});
    add_line({});
    add_line({});
    add_line({});
    if (c.lamp) {
      place_lamp(c.x, 350);
    } else {
      place(GateKind::Not, c.x, 350);
      if (c.input_taken) m().butA[0].in1 = 1;
    }
    dialogs.answer_yes();
    right_press(180, 253);
    drag_to(180, 330);
    dialogs.take();
    ASSERT_EQ(m().line_N, 2);
    if (c.lamp)
      click_lamp(0);
    else
      click_gate(GateKind::Not, 0);
    EXPECT_EQ(dialogs.take(), c.boxes);
    EXPECT_EQ(m().line_N, 5);
    EXPECT_EQ(m().line_N2, 0);
    EXPECT_EQ(m().line.size(), 5u);
    EXPECT_EQ(m().line[1], c.branch);
    const bool connected = c.branch != drawn;
    EXPECT_EQ(m().canN, connected ? 0 : 1);
    if (connected) {
      EXPECT_EQ(c.lamp ? m().butH[0].line : m().butA[0].in1, 2);
    }
  }
}

// In erase mode a lamp right of the open end is connected first and then offered for erasing;
// a gate is only offered for erasing.
TEST_F(ConnectingTest, EraseModeWithALineOpen) {
  place(GateKind::Not, 400, 300);
  place_lamp(400, 200);
  line_to_250();
  erase_mode();
  dialogs.answer_no();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(m().butA[0].in1, 0);
  EXPECT_EQ(m().canN, 1);
  dialogs.answer_yes();
  click_lamp(0);
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{question(Text::Confirm, Text::EraseItemQuestion),
                                   question(Text::Confirm, Text::EraseItemQuestion)}));
  EXPECT_EQ(m().canN, 0);
  EXPECT_EQ(m().line[0], (Line{100, 200, 250, 200, 250, 200, 250, 200, 250, 200, 400, 200}));
  EXPECT_EQ((LampRecord{kNoButton, 0, 400, 200}), m().butH[0]);
}

}  // namespace
}  // namespace lcs::testing
