// The typical use, through real widget events: build a NOT gate between an input line and a lamp
// with the mouse, run it and toggle the input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

class EndToEndTest : public AppTest {
 protected:
  void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
            Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // A press and release in the middle of a button.
  void click(QWidget* w) {
    const QPoint c = w->rect().center();
    send(w, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
  }
  // A press and release in the middle of a canvas button, sent to the canvas that paints it.
  void click(const CanvasButton* b) {
    const QPoint c = b->geometry().center() - app->can1->pos();
    send(app->can1, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    send(app->can1, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
  }
  // Left press, motion with the button held through each point, release at the last one.
  void canvas_drag(QPoint from, std::initializer_list<QPoint> through) {
    send(app->can1, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QPoint last = from;
    for (QPoint p : through) {
      send(app->can1, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
      last = p;
    }
    send(app->can1, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
  }
  void canvas_click(QPoint at) { canvas_drag(at, {}); }
  void canvas_right_click(QPoint at) {
    send(app->can1, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    send(app->can1, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  }
  CanvasButton* lamp() { return app->button(app->model.butH.at(0).button); }
};

TEST_F(EndToEndTest, BuildRunAndToggleAnInput) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  const CircuitModel& m = app->model;

  click(app->but3);  // Create
  click(app->buta);  // NOT
  canvas_click({400, 300});
  click(app->buth);  // lamp
  canvas_click({600, 350});
  ASSERT_EQ(m.butA.size(), 1u);
  ASSERT_EQ(m.butH.size(), 1u);
  CanvasButton* gate = app->button(m.butA[0].button);

  click(app->butg);  // line tool
  canvas_right_click({150, 300});
  canvas_drag({100, 300}, {{180, 302}, {250, 301}});
  click(gate);
  EXPECT_EQ(m.butA[0].in1, 1);

  dialogs.answer_yes();
  click(gate);  // start at the output
  EXPECT_EQ(m.butA[0].out, 2);
  canvas_drag({450, 300}, {{500, 305}, {550, 300}});  // pressed beside the gate, off its button
  click(lamp());
  EXPECT_EQ(m.butH[0].line, 2);
  EXPECT_EQ(m.canN, 0);
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{{"yes_no", app->text(Text::Confirm).toStdString(),
                                    app->text(Text::StartLineQuestion).toStdString()}}));
  std::string err;
  EXPECT_TRUE(check_invariants(m, &err)) << err;

  click(app->but6);  // Run: every input at 0, so the NOT lights the lamp
  ASSERT_EQ(m.zikkou1, 1);
  EXPECT_EQ(lamp()->background(), "#AAAA00");
  EXPECT_EQ(colour_at(200, 300), "#00bfff");
  EXPECT_EQ(colour_at(500, 300), "#dc143c");

  CanvasButton* input = app->button(m.line_B.at(0).button);
  ASSERT_NE(input, nullptr);
  click(input);
  EXPECT_EQ(lamp()->background(), "#888888");
  EXPECT_EQ(input->background(), "#AAAA00");
  EXPECT_EQ(colour_at(200, 300), "#dc143c");
  EXPECT_EQ(colour_at(500, 300), "#00bfff");
  click(input);
  EXPECT_EQ(lamp()->background(), "#AAAA00");
  EXPECT_EQ(input->background(), "#d3d3d3");
}

}  // namespace
}  // namespace lcs::testing
