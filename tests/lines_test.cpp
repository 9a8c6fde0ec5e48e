// Drawing lines and branches: the hit test, the right press, the rubber band and the release.

#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace lcs::testing {
namespace {

struct HitCase {
  const char* name;
  Segment s;
  int px, py;
  bool hit;
};

TEST(LineHitTest, RangesAreStrict) {
  const Segment v{200, 100, 200, 300}, v_up{200, 300, 200, 100}, h{100, 250, 300, 250};
  const HitCase cases[] = {
      {"right within 4", v, 204, 150, true},
      {"left within 4", v, 196, 150, true},
      {"right 5 away", v, 205, 150, false},
      {"left 5 away", v, 195, 150, false},
      {"level with the top end", v, 200, 100, false},
      {"level with the bottom end", v, 200, 300, false},
      {"just inside the top", v, 200, 101, true},
      {"just inside the bottom", v, 200, 299, true},
      {"stored upwards, inside", v_up, 204, 150, true},
      {"stored upwards, 5 away", v_up, 195, 150, false},
      {"stored upwards, at the end", v_up, 200, 300, false},
      {"stored upwards, just inside", v_up, 200, 101, true},
      {"horizontal, 4 above", h, 150, 246, true},
      {"horizontal, 5 above", h, 150, 245, false},
      {"horizontal, at its left end", h, 100, 250, false},
      {"length zero", {200, 200, 200, 200}, 200, 200, false},
      {"diagonal", {100, 100, 200, 200}, 150, 150, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment_hit(c.s, c.px, c.py), c.hit);
  }
}

TEST(LineHitTest, FirstHitInLineOrderThenSegmentOrder) {
  CircuitModel m;
  m.line = {{}, {100, 250, 300, 250, 300, 250, 300, 400}, {290, 242, 310, 242}};
  // (300, 252) is level with the end of the first segment, so only the second one is hit.
  auto corner = first_line_hit(m, 300, 252);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->line, 2);
  EXPECT_EQ(corner->segment, (Segment{300, 250, 300, 400}));
  // Within reach of lines 2 and 3: line 2 comes first.
  auto both = first_line_hit(m, 298, 246);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->line, 2);
  EXPECT_FALSE(first_line_hit(m, 500, 500));
}

class LinesTest : public EditorTest {
 public:
  // The two gestures that reach a release with a drag since the line was opened but no preview
  // for it: a line tool drag whose every motion lies on a diagonal through the open end...
  void drag_on_diagonals() {
    const int x = *m().line_x, y = *m().line_y;
    choose(app->butg);
    drag(QPoint(x, y), {QPoint(x + 50, y + 50), QPoint(x + 100, y - 100)});
  }
  // ...and a drag with a gate tool (its press places a gate), then a click with the line tool.
  void drag_other_tool() {
    const int y = *m().line_y;
    choose(app->bute);
    drag(QPoint(600, y + 50), {QPoint(650, y + 50)});
    choose(app->butg);
    drag(QPoint(300, y), {});
  }
};

TEST_F(LinesTest, RightPressStartsAnInputLineWithItsButton) {
  add_line({});
  add_line({});
  add_line({});
  right_press(500, 320);
  EXPECT_EQ(m().line_N, 4);
  ASSERT_EQ(m().line.size(), 4u);
  EXPECT_TRUE(m().line[3].empty());
  EXPECT_EQ(m().line_z[3], 0);
  const LineButtonRecord& r = m().line_B[3];
  EXPECT_EQ((LineButtonRecord{r.button, 4, 85, 318}), r);
  CanvasButton* b = app->button(r.button);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->label(), "4");
  EXPECT_EQ(b->background(), "#d3d3d3");
  EXPECT_EQ(b->x() + b->width() / 2, 85);
  EXPECT_EQ(b->y() + b->height() / 2, 318);
  EXPECT_EQ(m().line_x, 100);
  EXPECT_EQ(m().line_y, 320);
  EXPECT_EQ(m().canN, 1);
  EXPECT_EQ(m().kaku, 1);
  EXPECT_EQ(m().line_N2, 0);
  EXPECT_TRUE(dialogs.take().empty());
}

TEST_F(LinesTest, RightPressNeedsTheLineToolAndNoOpenLine) {
  add_line({300, 100, 300, 400});
  choose(app->buta);
  app->line_seisaku(300, 200);
  EXPECT_EQ(m().canN, 0);
  right_press(150, 500);
  const CircuitModel before = m();
  app->line_seisaku(302, 200);  // on line 1, while line 2 is open
  app->line_seisaku(150, 600);
  EXPECT_EQ(m(), before);
  EXPECT_TRUE(dialogs.take().empty());
}

// A branch of line 2, pressed 3 pixels off its horizontal segment, while five lines exist.
TEST_F(LinesTest, BranchQuestionHighlightsTheLineAndYesOpensIt) {
  add_line({500, 100, 600, 100});
  add_line({100, 250, 300, 250});
  add_line({});
  add_line({});
  add_line({});
  std::string during;
  dialogs.on_question = [&](const ShownBox&) { during = colour_at(200, 250); };
  dialogs.answer_yes();
  right_press(180, 253);
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{
                                question(Text::Confirm, Text::LinePrefix, 2, Text::BranchSuffix)});
  EXPECT_EQ(during, "#AAAA00");
  EXPECT_EQ(colour_at(200, 250), "#00bfff");
  EXPECT_EQ(m().line_x, 180);
  EXPECT_EQ(m().line_y, 250);
  EXPECT_EQ(m().line_N, 2);
  EXPECT_EQ(m().line_N2, 5);
  EXPECT_EQ(m().canN, 1);
  EXPECT_EQ(m().kaku, 1);
  EXPECT_EQ(m().line.size(), 5u);
  EXPECT_TRUE(m().line_B[4].empty());
}

TEST_F(LinesTest, BranchPointIsMovedOntoAVerticalSegment) {
  add_line({100, 250, 300, 250, 300, 250, 300, 400});
  dialogs.answer_yes();
  right_press(300, 252);  // the corner: only the vertical segment is hit
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{
                                question(Text::Confirm, Text::LinePrefix, 1, Text::BranchSuffix)});
  EXPECT_EQ(m().line_x, 300);
  EXPECT_EQ(m().line_y, 252);
  EXPECT_EQ(m().line_N, 1);
}

// Lines 1 and 2 both within reach: only line 1 is offered; after No a new input line starts at
// the height of the press.
TEST_F(LinesTest, NoToTheBranchStartsANewLine) {
  add_line({200, 100, 200, 300});
  add_line({203, 100, 203, 300});
  dialogs.answer_no();
  right_press(201, 200);
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{
                                question(Text::Confirm, Text::LinePrefix, 1, Text::BranchSuffix)});
  EXPECT_EQ(m().line_N, 3);
  EXPECT_EQ(m().line_x, 100);
  EXPECT_EQ(m().line_y, 200);
  EXPECT_FALSE(m().line_B[2].empty());
}

// The worked drag: preview, release, refresh on the next drag, and the diagonal motion.
TEST_F(LinesTest, RubberBandFollowsTheLargerDisplacement) {
  right_press(150, 320);
  choose(app->butg);
  app->can1_click(100, 320);
  app->can1_clicknow(250, 330);
  EXPECT_EQ(colour_at(200, 320), "#00ff00");
  EXPECT_EQ(colour_at(200, 330), "");
  EXPECT_EQ(m().nowx, 250);
  EXPECT_EQ(m().nowy, 320);
  EXPECT_EQ(m().kaku, 0);
  app->can1_clickend(250, 330);
  EXPECT_EQ(m().line[0], (Line{100, 320, 250, 320}));
  EXPECT_EQ(m().line_x, 250);
  EXPECT_EQ(m().line_y, 320);
  EXPECT_EQ(colour_at(200, 320), "#00ff00");  // the release draws nothing

  app->can1_click(250, 320);
  app->can1_clicknow(260, 450);
  EXPECT_EQ(colour_at(200, 320), "#00bfff");  // refreshed
  EXPECT_EQ(colour_at(250, 400), "#00ff00");
  // Back on a horizontal, then onto the diagonal: the preview goes and the far end stays.
  app->can1_clicknow(290, 322);
  EXPECT_EQ(colour_at(250, 400), "");
  EXPECT_EQ(colour_at(270, 320), "#00ff00");
  app->can1_clicknow(300, 370);
  EXPECT_EQ(colour_at(270, 320), "");
  EXPECT_EQ(m().nowx, 290);
  EXPECT_EQ(m().nowy, 320);
  app->can1_clickend(300, 370);
  EXPECT_EQ(m().line[0], (Line{100, 320, 250, 320, 250, 320, 290, 320}));
  EXPECT_EQ(colour_at(270, 320), "");  // stays invisible until the next repaint
}

TEST_F(LinesTest, ClicksWithoutADrag) {
  right_press(150, 200);
  choose(app->butg);
  drag(QPoint(100, 200), {});  // right after the start: nothing
  EXPECT_TRUE(m().line[0].empty());
  EXPECT_EQ(m().line_x, 100);
  drag_to(250, 200);
  drag(QPoint(250, 200), {});  // after a committed segment: one of length zero at the open end
  EXPECT_EQ(m().line[0], (Line{100, 200, 250, 200, 250, 200, 250, 200}));
  EXPECT_EQ(m().line_x, 250);
}

TEST_F(LinesTest, DragWithAnotherToolDrawsAndAddsNothing) {
  right_press(150, 200);
  choose(app->buta);
  app->can1_clicknow(250, 200);
  EXPECT_EQ(m().kaku, 0);
  EXPECT_EQ(colour_at(200, 200), "");
  app->can1_clickend(250, 200);
  EXPECT_TRUE(m().line[0].empty());
}

// The far end is not reset when a line is opened, so a release can find one left over from an
// earlier line, off both axes of the open end. Such a release adds nothing.
TEST_F(LinesTest, LeftOverDiagonalFarEndAddsNothing) {
  place(GateKind::Not, 400, 260);
  right_press(150, 200);
  drag_to(250, 200);
  click_gate(GateKind::Not, 0);  // the far end is now (387, 260)
  ASSERT_EQ(m().nowx, 387);

  struct Case {
    const char* name;
    void (LinesTest::*gesture)();
  };
  const Case cases[] = {
      {"line tool drag along diagonals only", &LinesTest::drag_on_diagonals},
      {"drag with another tool, then a click with the line tool", &LinesTest::drag_other_tool},
  };
  int y = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    right_press(150, y);
    const int k = m().line_N;
    (this->*c.gesture)();
    EXPECT_EQ(m().kaku, 0);
    EXPECT_TRUE(m().line[k - 1].empty());
    EXPECT_EQ(m().line_x, 100);
    EXPECT_EQ(m().line_y, y);
    // The line still takes ordinary strokes afterwards.
    drag_to(200, y);
    EXPECT_EQ(m().line[k - 1], (Line{100, y, 200, y}));
    place(GateKind::Not, 400, y + 100);
    click_gate(GateKind::Not, m().not1);
    y += 150;
  }
}

}  // namespace
}  // namespace lcs::testing
