// Run mode: switching on and off, the reset, the input toggles and what the canvas keeps.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>

#include "small_circuit_fixture.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

class RunModeTest : public SmallCircuitTest {
 protected:
  CanvasButton* line_button() const { return app->button(app->model.line_B[0].button); }
  CanvasButton* lamp() const { return app->button(app->model.butH[0].button); }
  void press_line_button() { line_button()->invoke_press(); }
  std::string values() const {
    std::string s;
    for (int v : app->model.line_z) s += std::to_string(v);
    return s;
  }
  std::string modes() const {
    std::string s;
    for (const Button* b : {app->but3, app->but4, app->but5, app->but6})
      s += b->background() == "#AAAA00" ? 'H' : b->background() == "#000066" ? 'I' : '?';
    return s;
  }
};

// The run state table. "on" starts with run mode on and input line 1 toggled to 1 (so the NOT
// output is 0); "off" is just after start-up; "build" is build mode with the NOT tool chosen.
// Expected: mode highlights, Run label, run flag, values, line button, lamp, and the colours of
// line 1 (at (150, 200)) and line 2 (at (340, 200)).
TEST_F(RunModeTest, StateTable) {
  struct Case {
    const char* name;
    const char* from;
    std::function<void()> event;
    const char* modes;
    const char* label;
    int flag;
    const char* values;
    const char* line_button;
    const char* lamp;
    const char* line1;
    const char* line2;
  };
  const char* const sky = "#00bfff";
  const char* const crimson = "#dc143c";
  const Case cases[] = {
      {"off, Run", "off", [&] { app->but6->invoke(); }, "IIIH", " \u23F8 ", 1, "01", "#d3d3d3",
       "#AAAA00", sky, crimson},
      {"build, Run", "build", [&] { app->but6->invoke(); }, "IIIH", " \u23F8 ", 1, "01", "#d3d3d3",
       "#AAAA00", sky, crimson},
      {"erase, Run", "erase", [&] { app->but6->invoke(); }, "IIIH", " \u23F8 ", 1, "01", "#d3d3d3",
       "#AAAA00", sky, crimson},
      {"on, Run", "on", [&] { app->but6->invoke(); }, "IIII", "Run8", 0, "01", "#d3d3d3", "#AAAA00",
       sky, crimson},
      {"on, Create", "on", [&] { app->but3->invoke(); }, "HIII", "Run8", 0, "00", "#d3d3d3",
       "#888888", sky, sky},
      {"on, Erase", "on", [&] { app->but4->invoke(); }, "IHII", "Run8", 0, "00", "#d3d3d3",
       "#888888", sky, sky},
      {"on, Arrow", "on", [&] { app->but5->invoke(); }, "IIHI", "Run8", 0, "00", "#d3d3d3",
       "#888888", sky, sky},
      {"on, Language", "on", [&] { app->but7->invoke(); }, "IIIH", " \u23F8 ", 1, "10", "#AAAA00",
       "#888888", crimson, sky},
      {"on, Web", "on", [&] { app->but8->invoke(); }, "IIIH", " \u23F8 ", 1, "10", "#AAAA00",
       "#888888", crimson, sky},
      {"on, line button", "on", [&] { press_line_button(); }, "IIIH", " \u23F8 ", 1, "01",
       "#d3d3d3", "#AAAA00", sky, crimson},
      {"off, line button", "off", [&] { press_line_button(); }, "IIII", "Run19", 0, "00", "#d3d3d3",
       "#888888", "", ""},
      {"stopped, line button", "stopped", [&] { press_line_button(); }, "IIII", "Run8", 0, "01",
       "#d3d3d3", "#AAAA00", sky, crimson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const std::string from = c.from;
    if (from == "on" || from == "stopped") {
      app->but6->invoke();
      press_line_button();
      ASSERT_EQ(values(), "10");
      if (from == "stopped") app->but6->invoke();
    } else if (from == "build") {
      app->but3->invoke();
      app->buta->invoke();
    } else if (from == "erase") {
      app->but4->invoke();
    }
    const size_t items = app->can1->store().added();
    c.event();
    EXPECT_EQ(modes(), c.modes);
    EXPECT_EQ(app->but6->label().toStdString(), c.label);
    EXPECT_EQ(app->model.zikkou1, c.flag);
    EXPECT_EQ(values(), c.values);
    EXPECT_EQ(line_button()->background().toStdString(), c.line_button);
    EXPECT_EQ(lamp()->background().toStdString(), c.lamp);
    EXPECT_EQ(colour_at(150, 200), c.line1);
    EXPECT_EQ(colour_at(340, 200), c.line2);
    for (Button* p : app->palette()) EXPECT_EQ(p->background().toStdString(), "#000066");
    // Whatever the command, a press on a line button outside run mode draws nothing.
    if (std::string(c.name).find("line button") != std::string::npos && c.flag == 0) {
      EXPECT_EQ(app->can1->store().added(), items);
    }
  }
}

TEST_F(RunModeTest, EmptyCircuitRunsAndDrawsNothing) {
  app->model.reset();
  const size_t items = app->can1->store().added();
  app->but6->invoke();
  EXPECT_EQ(app->model.zikkou1, 1);
  EXPECT_EQ(app->can1->store().added(), items);
}

// Paint-over without growth: a toggle repaints every segment, and a repaint of a rectangle
// supersedes the older item there, so the store holds no more items after 1,000 toggles than
// after the first. The picture is still right.
TEST_F(RunModeTest, ItemCountStaysFlatOverManyToggles) {
  app->but6->invoke();
  press_line_button();
  const size_t after_first = app->can1->store().size();
  for (int i = 0; i < 999; ++i) press_line_button();
  EXPECT_EQ(app->can1->store().size(), after_first);
  EXPECT_EQ(values(), "01");
  EXPECT_EQ(colour_at(150, 200), "#00bfff");
  EXPECT_EQ(colour_at(340, 200), "#dc143c");
  EXPECT_EQ(lamp()->background().toStdString(), "#AAAA00");
}

// A press whose label names no line changes nothing and does not evaluate.
TEST_F(RunModeTest, PressWithALabelThatNamesNoLineIsIgnored) {
  app->but6->invoke();
  for (const char* label : {"0", "3", "-1", "x", ""}) {
    SCOPED_TRACE(label);
    CanvasButton stray(app->win->font());
    stray.set_label(label);
    stray.set_background("#d3d3d3");
    const size_t items = app->can1->store().added();
    app->line_zikkou(&stray);
    EXPECT_EQ(values(), "01");
    EXPECT_EQ(stray.background().toStdString(), "#d3d3d3");
    EXPECT_EQ(app->can1->store().added(), items);
  }
}

}  // namespace
}  // namespace lcs::testing
