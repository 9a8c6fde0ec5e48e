// Erasing lines with a click on the canvas, and gates and lamps with a click on their buttons.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "editor_fixture.h"

namespace lcs::testing {
namespace {

class ErasingTest : public EditorTest {
 protected:
  // An input line from the rail at height y to (x, y), ended on a new NOT gate further right.
  int input_line(int y, int x) {
    right_press(150, y);
    drag_to(x, y);
    const int n = place(GateKind::Not, x + 150, y);
    click_gate(GateKind::Not, n);
    return m().line_N;
  }
};

TEST_F(ErasingTest, ErasedLineKeepsItsPlace) {
  input_line(100, 200);
  input_line(200, 200);
  input_line(300, 200);
  const ButtonHandle button2 = m().line_B[1].button;
  erase_mode();
  m().line_z[1] = 1;  // a value left from a run: erasing keeps it
  std::string during;
  dialogs.on_question = [&](const ShownBox&) { during = colour_at(150, 200); };
  dialogs.answer_yes();
  app->can1_click(150, 203);
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{question(Text::EraseLineTitle, Text::LinePrefix,
                                                           2, Text::EraseLineSuffix)});
  EXPECT_EQ(during, "#AAAA00");
  ASSERT_EQ(m().line.size(), 3u);
  EXPECT_TRUE(m().line[1].empty());
  EXPECT_EQ(m().line_z[1], 1);
  EXPECT_TRUE(m().line_B[1].empty());
  EXPECT_EQ(app->button(button2), nullptr);
  EXPECT_EQ(m().butA[1].in1, 0);
  EXPECT_EQ(m().line_N, 3);
  EXPECT_EQ(colour_at(150, 200), "#444444");  // painted over in the background
  EXPECT_EQ(colour_at(100, 200), "#AA0000");  // the rail shows whole again
  EXPECT_EQ(colour_at(150, 100), "#00bfff");
  app->seisaku();
  right_press(150, 400);
  EXPECT_EQ(m().line_N, 4);
}

TEST_F(ErasingTest, NoLeavesTheLineAndEndsTheScan) {
  input_line(100, 300);
  add_line({});
  input_line(105, 300);  // line 3, within reach of the same click
  erase_mode();
  const CircuitModel before = m();
  dialogs.answer_no();
  app->can1_click(200, 102);
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{question(Text::EraseLineTitle, Text::LinePrefix,
                                                           1, Text::EraseLineSuffix)});
  EXPECT_EQ(m(), before);
  EXPECT_EQ(colour_at(200, 100), "#00bfff");

  dialogs.answer_yes();
  dialogs.answer_yes();
  app->can1_click(200, 102);
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{
                question(Text::EraseLineTitle, Text::LinePrefix, 1, Text::EraseLineSuffix),
                question(Text::EraseLineTitle, Text::LinePrefix, 3, Text::EraseLineSuffix)}));
  EXPECT_TRUE(m().line[0].empty());
  EXPECT_TRUE(m().line[2].empty());
}

// Line 3 holds (100, 100, 200, 100, 200, 100, 200, 300); a click at (197, 103) hits both of its
// segments, so after Yes the scan asks again for its former vertical segment.
TEST_F(ErasingTest, CornerClickAsksTwice) {
  struct Case {
    const char* name;
    bool second_answer;
  };
  for (const Case& c : {Case{"yes twice", true}, Case{"yes, then no", false}}) {
    SCOPED_TRACE(c.name);
    restart();
    add_line({});
    add_line({});
    right_press(150, 100);
    drag_to(200, 100);
    drag_to(200, 300);
    ASSERT_EQ(m().line[2], (Line{100, 100, 200, 100, 200, 100, 200, 300}));
    place(GateKind::Not, 400, 300);
    click_gate(GateKind::Not, 0);
    erase_mode();
    std::vector<std::string> during;
    dialogs.on_question = [&](const ShownBox&) { during.push_back(colour_at(200, 200)); };
    dialogs.answer_yes();
    if (c.second_answer)
      dialogs.answer_yes();
    else
      dialogs.answer_no();
    app->can1_click(197, 103);
    EXPECT_EQ(dialogs.take(),
              (std::vector<ShownBox>{
                  question(Text::EraseLineTitle, Text::LinePrefix, 3, Text::EraseLineSuffix),
                  question(Text::EraseLineTitle, Text::LinePrefix, 3, Text::EraseLineSuffix)}));
    // The second time nothing is highlighted: the line is empty by then.
    EXPECT_EQ(during, (std::vector<std::string>{"#AAAA00", "#444444"}));
    EXPECT_TRUE(m().line[2].empty());
    EXPECT_EQ(m().butA[0].in1, 0);
    EXPECT_EQ(colour_at(100, 100), "#AA0000");
  }
}

TEST_F(ErasingTest, ClicksThatAskNothing) {
  right_press(150, 100);
  drag_to(200, 100);
  drag_to(200, 300);
  place(GateKind::Not, 400, 300);
  click_gate(GateKind::Not, 0);
  erase_mode();
  const CircuitModel before = m();
  app->can1_click(200, 100);  // the corner point itself: level with both segments' ends
  app->can1_click(150, 105);
  app->can1_click(600, 600);
  // With a line open the scan does not run.
  app->seisaku();
  right_press(150, 500);
  erase_mode();
  app->can1_click(150, 101);
  EXPECT_TRUE(dialogs.take().empty());
  EXPECT_EQ(m().line[0], before.line[0]);
}

// A NOT gate's output, line 5, feeds the in2 of an AND gate and, through a branch, a lamp.
TEST_F(ErasingTest, GateEraseTakesOnlyItsOutputLine) {
  for (int i = 0; i < 3; ++i) add_line({});
  place(GateKind::Not, 300, 400);
  const int and_gate = place(GateKind::And, 600, 400);
  m().butE[and_gate].in1 = 1;
  place_lamp(600, 550);
  right_press(150, 400);  // line 4, into the NOT gate
  drag_to(250, 400);
  click_gate(GateKind::Not, 0);
  choose(app->butg);
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);  // line 5, from its output
  drag_to(450, 400);
  click_gate(GateKind::And, and_gate);
  dialogs.answer_yes();
  right_press(400, 402);  // a branch of line 5
  drag_to(400, 500);
  click_lamp(0);
  dialogs.take();
  ASSERT_EQ(m().butA[0].in1, 4);
  ASSERT_EQ(m().butA[0].out, 5);
  ASSERT_EQ(m().butE[and_gate].in2, 5);
  ASSERT_EQ(m().butH[0].line, 5);
  const Line input = m().line[3];
  const ButtonHandle gate_button = m().butA[0].button;
  const size_t buttons = app->can1->button_count();

  erase_mode();
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(dialogs.take(),
            std::vector<ShownBox>{question(Text::Confirm, Text::EraseItemQuestion)});
  EXPECT_EQ((GateRecord{kNoButton, 0, 0, 0, 300, 400}), m().butA[0]);
  EXPECT_TRUE(m().line[4].empty());
  EXPECT_EQ(m().butE[and_gate].in1, 1);
  EXPECT_EQ(m().butE[and_gate].in2, 0);
  EXPECT_EQ(m().butH[0].line, 0);
  EXPECT_NE(m().butH[0].button, kNoButton);
  // The input line stays, with its line button, and is drawn.
  EXPECT_EQ(m().line[3], input);
  EXPECT_FALSE(m().line_B[3].empty());
  EXPECT_EQ(colour_at(200, 400), "#00bfff");
  EXPECT_EQ(colour_at(400, 450), "#444444");
  // The gate's button leaves the canvas.
  EXPECT_EQ(app->button(gate_button), nullptr);
  EXPECT_EQ(app->can1->button_count(), buttons - 1);
  std::string err;
  EXPECT_TRUE(check_invariants(m(), &err)) << err;
}

TEST_F(ErasingTest, GateEraseAnsweredNoOrWithoutOutput) {
  place(GateKind::Or, 400, 300);
  erase_mode();
  const CircuitModel before = m();
  dialogs.answer_no();
  click_gate(GateKind::Or, 0);
  EXPECT_EQ(m(), before);
  const size_t items = app->can1->store().size();
  dialogs.answer_yes();
  click_gate(GateKind::Or, 0);
  EXPECT_EQ(m().butB[0].button, kNoButton);
  EXPECT_EQ(app->can1->store().size(), items);  // no line erase, so nothing drawn
}

TEST_F(ErasingTest, LampEraseLeavesItsLine) {
  place_lamp(400, 300);
  right_press(150, 200);
  drag_to(250, 200);
  click_lamp(0);
  const Line fed = m().line[0];
  erase_mode();
  dialogs.answer_yes();
  click_lamp(0);
  EXPECT_EQ((LampRecord{kNoButton, 0, 400, 300}), m().butH[0]);
  EXPECT_EQ(m().line[0], fed);
}

// Odd values from elsewhere (a record naming a line that does not exist) never index out of
// range.
TEST_F(ErasingTest, StaleLineNumbersAreHarmless) {
  place(GateKind::Not, 400, 300);
  m().butA[0].out = 99;
  app->line_syou(99);
  app->line_syou(0);
  app->line_syou(-1);
  erase_mode();
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ((GateRecord{kNoButton, 0, 0, 0, 400, 300}), m().butA[0]);
  app->but1(m().butA, 7, 0, 0);
  app->Rh(3, 0, 0);
  app->erase_gate(m().butA, -1);
  app->erase_lamp(5);
  // An open line whose number names no line: drags, releases and connections add nothing.
  place(GateKind::Not, 400, 300);
  place_lamp(500, 300);
  right_press(150, 200);
  drag_to(250, 200);
  m().line_N = 42;
  drag_to(250, 300);
  click_gate(GateKind::Not, 1);
  click_lamp(0);
  EXPECT_EQ(m().line[0], (Line{100, 200, 250, 200}));
  EXPECT_EQ(m().canN, 1);
}

}  // namespace
}  // namespace lcs::testing
