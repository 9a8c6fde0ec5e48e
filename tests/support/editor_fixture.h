#pragma once
// Verbs for editing tests: the gestures a user makes, sent to the handlers with the event
// coordinates they would carry, plus the boxes the user would see.

#include <QPoint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "circuit/line_geometry.h"

namespace lcs::testing {

class EditorTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start_app();
    ASSERT_TRUE(app->startup_ok());
  }

  CircuitModel& m() { return app->model; }
  // A fresh application in the same working directory, for the next row of a table.
  void restart() {
    TearDown();
    SetUp();
  }

  // Create, unless build mode is on already (pressing it again would reset the values).
  void build_mode() {
    if (!is_highlighted(app->but3)) app->but3->invoke();
  }
  void choose(Button* tool) {
    build_mode();
    if (!is_highlighted(tool)) tool->invoke();
  }
  void erase_mode() { app->but4->invoke(); }

  // Places a gate or a lamp with a left press in build mode; returns its number.
  int place(GateKind k, int x, int y) {
    choose(app->palette_button(k));
    app->can1_click(x, y);
    return m().counter(k);
  }
  int place_lamp(int x, int y) {
    choose(app->buth);
    app->can1_click(x, y);
    return m().Rh;
  }

  // A right press with the line tool.
  void right_press(int x, int y) {
    choose(app->butg);
    app->line_seisaku(x, y);
  }
  // A left press at `from`, motions through `to` with the button held, and the release there.
  void drag(QPoint from, std::initializer_list<QPoint> to) {
    app->can1_click(from.x(), from.y());
    QPoint last = from;
    for (QPoint p : to) {
      app->can1_clicknow(p.x(), p.y());
      last = p;
    }
    app->can1_clickend(last.x(), last.y());
  }
  // A drag with the line tool from the open end to one point.
  void drag_to(int x, int y) {
    choose(app->butg);
    drag(QPoint(*m().line_x, *m().line_y), {QPoint(x, y)});
  }

  // Clicks on a placed gate's or lamp's button, as the user does.
  void click_gate(GateKind k, int n) { app->button(m().gates(k).at(n).button)->invoke(); }
  void click_lamp(int n) { app->button(m().butH.at(n).button)->invoke(); }

  // A line put straight into the model, as if begun at a gate output and drawn earlier, painted
  // in the line colour. Returns its number.
  int add_line(const Line& ints) {
    m().line.push_back(ints);
    m().line_z.push_back(0);
    m().line_B.emplace_back();
    m().line_N = static_cast<int>(m().line.size());
    app->paint_line(m().line_N, kLineIdle);
    return m().line_N;
  }

  std::string t(Text entry) const { return app->text(entry).toStdString(); }
  ShownBox question(Text title, Text text) { return {"yes_no", t(title), t(text)}; }
  // A question whose text is one entry, a line number and another entry.
  ShownBox question(Text title, Text before, int number, Text after) {
    return {"yes_no", t(title), t(before) + std::to_string(number) + t(after)};
  }
  ShownBox error(Text text) { return {"error", t(Text::Error), t(text)}; }
};

}  // namespace lcs::testing
