// The canvas's own buttons: painted above every line, hit-tested topmost first, pressed and
// clicked as push buttons are, stacked by key, with the picture of a real push button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/button.h"
#include "platform/canvas_widget.h"

namespace lcs {
namespace {

class CanvasButtonsTest : public ::testing::Test {
 protected:
  CanvasButtonsTest() : canvas(&window, 400, 300, "#444444") {
    canvas.move(-2, -2);
    canvas.on_left_press = [this](int x, int y) { log += "canvas press " + at(x, y) + ";"; };
    canvas.on_left_release = [this](int x, int y) { log += "canvas release " + at(x, y) + ";"; };
    canvas.on_right_press = [this](int x, int y) { log += "canvas right " + at(x, y) + ";"; };
  }
  static std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  // A button of 20 x 20 with its top-left corner at (x, y) in the window.
  CanvasButton* add(int key, int x, int y, const QString& colour) {
    CanvasButton* b = canvas.add_button(key);
    b->set_image(square(colour));
    b->place_top_left(x, y);
    b->set_command([this, key] { log += "click " + std::to_string(key) + ";"; });
    b->set_press_handler(
        [this, key](CanvasButton*) { log += "press " + std::to_string(key) + ";"; });
    return b;
  }
  static QPixmap square(const QString& colour) {
    QPixmap p(20, 20);
    p.fill(QColor(colour));
    return p;
  }
  // A mouse event at a window point, sent to the canvas.
  void send(QEvent::Type type, QPoint window_point, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF p = QPointF(window_point - canvas.pos());
    QMouseEvent e(type, p, canvas.mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &e);
  }
  QRgb pixel(QPoint window_point) {
    return canvas.grab().toImage().pixel(window_point - canvas.pos());
  }

  QWidget window;
  CanvasWidget canvas;
  std::string log;
};

TEST_F(CanvasButtonsTest, PressesAndClicksGoToTheTopmostButtonAndNeverToTheCanvas) {
  add(5, 100, 100, "#ff0000");
  add(9, 110, 110, "#00ff00");  // above 5 where they overlap
  add(7, 120, 120, "#0000ff");  // under 9, though made after it
  struct Case {
    const char* what;
    std::vector<std::tuple<QEvent::Type, QPoint, Qt::MouseButton, Qt::MouseButtons>> events;
    std::string log;
  } cases[] = {
      {"click on 5 alone",
       {{QEvent::MouseButtonPress, {102, 102}, Qt::LeftButton, Qt::LeftButton},
        {QEvent::MouseButtonRelease, {102, 102}, Qt::LeftButton, Qt::NoButton}},
       "press 5;click 5;"},
      {"click where 5 and 9 overlap",
       {{QEvent::MouseButtonPress, {115, 115}, Qt::LeftButton, Qt::LeftButton},
        {QEvent::MouseButtonRelease, {115, 115}, Qt::LeftButton, Qt::NoButton}},
       "press 9;click 9;"},
      {"click where 9 lies over 7",
       {{QEvent::MouseButtonPress, {125, 125}, Qt::LeftButton, Qt::LeftButton},
        {QEvent::MouseButtonRelease, {125, 125}, Qt::LeftButton, Qt::NoButton}},
       "press 9;click 9;"},
      {"released off the button: a press, no click",
       {{QEvent::MouseButtonPress, {102, 102}, Qt::LeftButton, Qt::LeftButton},
        {QEvent::MouseMove, {300, 200}, Qt::NoButton, Qt::LeftButton},
        {QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton, Qt::NoButton}},
       "press 5;"},
      {"a right press on a button does nothing",
       {{QEvent::MouseButtonPress, {102, 102}, Qt::RightButton, Qt::RightButton},
        {QEvent::MouseButtonRelease, {102, 102}, Qt::RightButton, Qt::NoButton}},
       ""},
      {"beside the buttons: the canvas's gesture, in canvas coordinates",
       {{QEvent::MouseButtonPress, {99, 99}, Qt::LeftButton, Qt::LeftButton},
        {QEvent::MouseButtonRelease, {102, 102}, Qt::LeftButton, Qt::NoButton},
        {QEvent::MouseButtonPress, {99, 99}, Qt::RightButton, Qt::RightButton}},
       "canvas press 101,101;canvas release 104,104;canvas right 101,101;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    for (const auto& [type, at, button, held] : c.events) send(type, at, button, held);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(CanvasButtonsTest, ButtonsArePaintedAboveLinesInKeyOrderAndGoneWhenRemoved) {
  canvas.store().add(0, 112, 399, 112, "#00bfff");  // a line through 5 and 9, at window y 110
  add(5, 100, 100, "#ff0000");
  add(9, 110, 110, "#00ff00");
  add(7, 120, 120, "#0000ff");
  EXPECT_EQ(pixel({105, 110}), qRgb(0xff, 0, 0)) << "5 above the line";
  EXPECT_EQ(pixel({115, 110}), qRgb(0, 0xff, 0)) << "9 above the line and 5";
  EXPECT_EQ(pixel({125, 125}), qRgb(0, 0xff, 0)) << "9 above 7";
  EXPECT_EQ(pixel({135, 135}), qRgb(0, 0, 0xff));
  canvas.rekey_button(9, 3);  // now under 5 and 7
  EXPECT_EQ(pixel({115, 115}), qRgb(0xff, 0, 0));
  EXPECT_EQ(pixel({125, 125}), qRgb(0, 0, 0xff));
  canvas.remove_button(5);
  EXPECT_EQ(canvas.button(5), nullptr);
  EXPECT_EQ(pixel({105, 108}), qRgb(0x44, 0x44, 0x44));
  EXPECT_EQ(pixel({105, 110}), qRgb(0, 0xbf, 0xff)) << "the line shows where 5 was";
}

// A text button on the canvas shows exactly the pixels of the same real push button.
TEST_F(CanvasButtonsTest, TextButtonLooksExactlyLikeARealPushButton) {
  for (const char* label : {"7", "\U0001F4A1"}) {
    SCOPED_TRACE(label);
    Button real(&window);
    CanvasButton* light = canvas.add_button(1);
    for (ButtonFace* f : {static_cast<ButtonFace*>(&real), static_cast<ButtonFace*>(light)}) {
      f->set_font_size(8);
      f->set_label(QString::fromUtf8(label));
      f->set_background("#d3d3d3");
    }
    light->place_top_left(50, 50);
    const QImage want = real.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage got = canvas.grab(light->geometry().translated(-canvas.pos()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(got, want);
    canvas.remove_button(1);
  }
}

// Numbers are sized without laying each one out; the size must be the one laying it out gives,
// in every font size the buttons use, for every number a circuit's lines can have.
TEST_F(CanvasButtonsTest, NumberLabelsMeasureAsLaidOutText) {
  std::vector<QString> labels;
  for (int n = 0; n <= 100000; n += n < 2000 ? 1 : 97) labels.push_back(QString::number(n));
  labels.push_back(QStringLiteral("007"));
  labels.push_back(QStringLiteral("12a"));  // not a number: laid out as any text
  for (int points : {7, 8, 12, 21}) {
    SCOPED_TRACE(points);
    CanvasButton* b = canvas.add_button(1);
    b->set_font_size(points);
    const QFontMetrics fm(b->face_font());
    for (const QString& label : labels) {
      b->set_label(label);
      ASSERT_EQ(b->width(), fm.horizontalAdvance(label) + 6) << label.toStdString();
      ASSERT_EQ(b->height(), fm.height() + 6);
    }
    canvas.remove_button(1);
  }
}

TEST_F(CanvasButtonsTest, ANamedButtonShowsItsNameAsTooltip) {
  window.show();
  add(5, 100, 100, "#ff0000")->set_name("NOT gate 5");
  add(6, 200, 100, "#ff0000");  // no name: no tooltip
  const std::pair<QPoint, const char*> cases[] = {
      {{105, 105}, "NOT gate 5"}, {{205, 105}, ""}, {{300, 200}, ""}};
  for (const auto& [at, tip] : cases) {
    SCOPED_TRACE(tip);
    const QPoint p = at - canvas.pos();
    QHelpEvent e(QEvent::ToolTip, p, canvas.mapToGlobal(p));
    QApplication::sendEvent(&canvas, &e);
    // A tooltip the canvas does not show is left to its parent (the event is ignored).
    EXPECT_EQ(e.isAccepted(), *tip != 0);
    if (*tip) {
      EXPECT_EQ(QToolTip::text().toStdString(), tip);
    }
  }
}

}  // namespace
}  // namespace lcs
