// Painting lines, the redraw operation `canvas` and where buttons show over the canvas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "circuit_builder.h"

namespace lcs::testing {
namespace {

class RenderingTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start_app();
    ASSERT_TRUE(app->startup_ok());
  }
  // Appends line k holding exactly these integers (no line button).
  int add_line(std::vector<int> ints) {
    CircuitModel& m = app->model;
    m.line.push_back(std::move(ints));
    m.line_z.push_back(0);
    m.line_B.push_back({});
    return ++m.line_N;
  }
  size_t items() const { return app->can1->store().size(); }
  size_t added() const { return app->can1->store().added(); }
};

// What painting a line draws: whole groups of four only, in the given colour.
TEST_F(RenderingTest, PaintingALineDrawsItsWholeSegments) {
  struct Case {
    const char* name;
    std::vector<int> ints;
    size_t new_items;
    std::vector<std::pair<int, int>> painted, untouched;
  };
  const Case cases[] = {
      {"six integers draw one segment",
       {200, 300, 260, 300, 260, 350},
       1,
       {{200, 300}, {230, 300}, {260, 300}},
       {{260, 320}, {260, 350}}},
      {"two segments",
       {200, 300, 260, 300, 260, 300, 260, 350},
       2,
       {{230, 300}, {260, 320}, {260, 350}},
       {{261, 350}}},
      {"a point", {400, 400, 400, 400}, 1, {{400, 400}}, {{401, 400}, {400, 399}}},
      {"three integers", {500, 500, 520}, 0, {}, {{500, 500}, {510, 500}}},
      {"empty", {}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->model.reset();
    const int k = add_line(c.ints);
    const size_t before = added();
    app->paint_line(k, "#dc143c");
    EXPECT_EQ(added() - before, c.new_items);
    for (auto [x, y] : c.painted) EXPECT_EQ(colour_at(x, y), "#dc143c") << x << "," << y;
    for (auto [x, y] : c.untouched) EXPECT_NE(colour_at(x, y), "#dc143c") << x << "," << y;
  }
}

// A line painted crimson and then reset shows sky blue: the reset paints on top.
TEST_F(RenderingTest, CrimsonThenResetShowsSkyBlue) {
  const int k = add_line({200, 300, 260, 300});
  app->paint_line(k, "#dc143c");
  ASSERT_EQ(colour_at(230, 300), "#dc143c");
  app->Nzikkou();
  EXPECT_EQ(colour_at(230, 300), "#00bfff");
}

TEST_F(RenderingTest, CanvasModes) {
  CanvasItemStore& store = app->can1->store();
  // Repainting the lines with no lines, or with only an erased line, draws nothing.
  const size_t start = items();
  app->canvas(CanvasRedraw::Lines);
  add_line({});
  app->canvas(CanvasRedraw::Lines);
  EXPECT_EQ(items(), start);

  // Removing the rubber band before there is one, and any unknown mode, change nothing.
  const int k = add_line({100, 300, 250, 300});
  app->canvas(CanvasRedraw::RubberBand);
  app->canvas(CanvasRedraw::None);
  app->canvas(static_cast<CanvasRedraw>(4));
  EXPECT_EQ(items(), start);
  EXPECT_EQ(colour_at(200, 300), "");

  // A rubber band over the rail: removing it and the rail shows again; twice changes
  // nothing more.
  app->model.canid = store.add(100, 250, 100, 350, "#00ff00", true);
  ASSERT_EQ(colour_at(100, 300), "#00ff00");
  app->canvas(CanvasRedraw::RubberBand);
  EXPECT_EQ(colour_at(100, 300), "#AA0000");
  const size_t after_first = items();
  app->canvas(CanvasRedraw::RubberBand);
  EXPECT_EQ(items(), after_first);
  EXPECT_EQ(colour_at(100, 300), "#AA0000");

  // Both: the rubber band goes, then paints every line sky blue (here over the rail).
  app->model.canid = store.add(150, 280, 150, 320, "#00ff00", true);
  app->paint_line(k, "#dc143c");
  app->canvas(CanvasRedraw::RubberBandAndLines);
  EXPECT_EQ(colour_at(150, 290), "");
  EXPECT_EQ(colour_at(200, 300), "#00bfff");
  EXPECT_EQ(colour_at(100, 300), "#00bfff");
}

// Buttons are children of the main window and the canvas lies at (-2, -2): a button centred at
// (200, 300) shows over canvas point (202, 302).
TEST_F(RenderingTest, ButtonsShowTwoPixelsRightOfAndBelowTheirCanvasPoint) {
  CircuitBuilder b(*app);
  GateRef g = b.gate(GateKind::And, 200, 300);
  CanvasButton* button = b.gate_button(g);
  const QPoint centre(button->x() + button->width() / 2, button->y() + button->height() / 2);
  EXPECT_EQ(centre, QPoint(200, 300));
  EXPECT_EQ(app->can1->mapFrom(app->win, centre), QPoint(202, 302));
}

}  // namespace
}  // namespace lcs::testing
