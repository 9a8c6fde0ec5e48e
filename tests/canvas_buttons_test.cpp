// The canvas's own buttons: painted above every line, hit-tested topmost first, pressed and
// clicked as push buttons are, stacked by key, with the picture of a real push button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <functional>
#include <memory>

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

// A button taken away goes at once, unless a handler the canvas called is running (it may be the
// one being handled): then it stays until the event loop runs again.
TEST_F(CanvasButtonsTest, ARemovedButtonGoesAtOnceExceptWhileAHandlerRuns) {
  auto held = [](CanvasButton* b) {
    auto token = std::make_shared<int>(0);
    b->set_command([token] {});
    return std::weak_ptr<int>(token);
  };
  const std::weak_ptr<int> outside = held(add(1, 100, 100, "#ff0000"));
  canvas.remove_button(1);
  EXPECT_TRUE(outside.expired());

  // A press that takes its own button away, and another one, from a mouse press and called
  // straight (as a screen reader's action is).
  for (const auto& [own, mouse] : {std::pair{true, true}, std::pair{false, true},
                                   std::pair{true, false}, std::pair{false, false}}) {
    SCOPED_TRACE(std::string(own ? "its own" : "another") + (mouse ? ", mouse" : ", called"));
    CanvasButton* pressed = add(2, 100, 100, "#ff0000");
    CanvasButton* other = add(3, 200, 200, "#00ff00");
    std::weak_ptr<int> gone = held(own ? pressed : other);
    bool alive_in_handler = false;
    pressed->set_press_handler([&](CanvasButton* self) {
      canvas.remove_button(own ? 2 : 3);
      alive_in_handler = !gone.expired() && self == pressed;
    });
    if (mouse) {
      send(QEvent::MouseButtonPress, {105, 105}, Qt::LeftButton, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, {105, 105}, Qt::LeftButton, Qt::NoButton);
    } else {
      pressed->invoke_press();
    }
    EXPECT_TRUE(alive_in_handler);
    EXPECT_FALSE(gone.expired());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(gone.expired());
    canvas.remove_button(2);
    canvas.remove_button(3);
  }
}

// Buttons piled on one another show exactly what painting each of them in key order shows: the
// reference paints every button's rectangle in its colour, bottom to top, by hand.
TEST_F(CanvasButtonsTest, PiledButtonsShowWhatPaintingEveryOneShows) {
  struct Pile {
    const char* what;
    std::vector<QRect> rects;  // in key order, window coordinates
  };
  std::vector<Pile> piles = {
      {"the same rectangle twice", {{100, 100, 30, 20}, {100, 100, 30, 20}}},
      {"a wider one above", {{100, 100, 20, 20}, {95, 100, 40, 20}}},
      {"a narrower one above", {{95, 100, 40, 20}, {100, 100, 20, 20}}},
      {"two side by side above, together covering it",
       {{110, 100, 20, 20}, {100, 100, 20, 20}, {120, 100, 20, 20}}},
      {"two above with a gap of one pixel",
       {{110, 100, 20, 20}, {100, 100, 20, 20}, {121, 100, 20, 20}}},
      {"two above with a gap of one pixel, the left one higher",
       {{110, 100, 20, 20}, {121, 100, 20, 20}, {100, 100, 20, 20}}},
      {"above, one pixel shorter", {{100, 100, 30, 20}, {100, 100, 30, 19}}},
      {"above, one pixel lower", {{100, 100, 30, 20}, {100, 101, 30, 20}}},
      {"above, one pixel to the left of its end", {{100, 100, 30, 20}, {100, 100, 29, 20}}},
      {"below the edge of the canvas",
       {{-10, 100, 30, 20}, {-10, 100, 30, 20}, {380, 280, 40, 30}}},
  };
  // And a heap on a few rows, as line buttons of a large circuit lie.
  Pile heap{"a heap on three rows", {}};
  std::uint32_t seed = 2026;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < 400; ++i)
    heap.rects.push_back(QRect(60 + next(60), 50 + 20 * next(3), 5 + next(40), 18 + next(2)));
  piles.push_back(heap);
  for (const Pile& pile : piles) {
    SCOPED_TRACE(pile.what);
    QImage want(canvas.size(), QImage::Format_RGB32);
    want.fill(QColor("#444444"));
    QPainter p(&want);
    for (std::size_t i = 0; i < pile.rects.size(); ++i) {
      const QColor c = QColor::fromHsv(static_cast<int>(i * 37 % 360), 200, 100 + i % 150);
      QPixmap face(pile.rects[i].size());
      face.fill(c);
      CanvasButton* b = canvas.add_button(static_cast<int>(i) + 1);
      b->set_image(face);
      b->place_top_left(pile.rects[i].x(), pile.rects[i].y());
      p.fillRect(pile.rects[i].translated(-canvas.pos()), c);
    }
    p.end();
    EXPECT_EQ(canvas.grab().toImage().convertToFormat(QImage::Format_RGB32), want);
    for (std::size_t i = 0; i < pile.rects.size(); ++i)
      canvas.remove_button(static_cast<int>(i) + 1);
  }
}

// A text button on the canvas shows exactly the pixels of the same real push button.
TEST_F(CanvasButtonsTest, TextButtonLooksExactlyLikeARealPushButton) {
  for (const char* label : {"7", "\U0001F4A1"}) {
    SCOPED_TRACE(label);
    Button real(&window);
    CanvasButton* light = canvas.add_button(1);
    auto dress = [&](auto& f) {
      f.set_font_size(8);
      f.set_label(QString::fromUtf8(label));
      f.set_background("#d3d3d3");
      f.set_foreground("#00008b");
    };
    dress(real);
    dress(*light);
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

// A button without handlers of its own is the canvas's to handle (the program tells its buttons
// apart by their tags); one with a handler of its own is never the canvas's, even for the part it
// has no handler for.
TEST_F(CanvasButtonsTest, ButtonsWithoutHandlersOfTheirOwnAreTheCanvassToHandle) {
  canvas.on_button_press = [this](CanvasButton& b) {
    log += "canvas's press " + std::to_string(b.tag_index()) + ";";
  };
  canvas.on_button_click = [this](CanvasButton& b) {
    log += "canvas's click " + std::to_string(b.tag_index()) + ";";
  };
  CanvasButton* plain = canvas.add_button(1);
  plain->set_image(square("#ff0000"));
  plain->place_top_left(100, 100);
  plain->set_tag(0, 11);
  CanvasButton* own = canvas.add_button(2);
  own->set_image(square("#00ff00"));
  own->place_top_left(200, 100);
  own->set_tag(0, 22);
  own->set_command([this] { log += "own click;"; });
  const std::pair<QPoint, const char*> cases[] = {
      {{105, 105}, "canvas's press 11;canvas's click 11;"}, {{205, 105}, "own click;"}};
  for (const auto& [at, want] : cases) {
    SCOPED_TRACE(want);
    log.clear();
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, want);
  }
}

// Buttons share their looks and names, but each shows exactly what it was given, whatever was
// given to the others and in whatever order.
TEST_F(CanvasButtonsTest, SharedLooksAndNamesKeepEachButtonsOwn) {
  const QString x = QStringLiteral("#123456");
  const QFont base = canvas.font();
  struct Case {
    const char* what;
    std::function<void(CanvasButton&)> make;
    QString background, foreground;
    int points;  // 0: the canvas's font
    std::string name;
  } cases[] = {
      {"background", [&](CanvasButton& b) { b.set_background(x); }, x, "#000000", 0, ""},
      {"foreground", [&](CanvasButton& b) { b.set_foreground(x); }, "#d9d9d9", x, 0, ""},
      {"background as the foreground",
       [](CanvasButton& b) { b.set_background(QStringLiteral("#000000")); }, "#000000", "#000000",
       0, ""},
      {"background, then size",
       [&](CanvasButton& b) {
         b.set_background(x);
         b.set_font_size(9);
       },
       x, "#000000", 9, ""},
      {"size, then background",
       [&](CanvasButton& b) {
         b.set_font_size(9);
         b.set_background(x);
       },
       x, "#000000", 9, ""},
      {"named", [](CanvasButton& b) { b.set_name("Gate"); }, "#d9d9d9", "#000000", 0, "Gate"},
      {"named around its label", [](CanvasButton& b) { b.set_name_around_label("Gate", ""); },
       "#d9d9d9", "#000000", 0, "Gate7"},
      {"named around its label, after it too",
       [](CanvasButton& b) { b.set_name_around_label("Gate", "!"); }, "#d9d9d9", "#000000", 0,
       "Gate7!"},
      {"named by a pattern with the label",
       [](CanvasButton& b) { b.set_name_from_pattern("Gate %1 (100%)"); }, "#d9d9d9", "#000000", 0,
       "Gate 7 (100%)"},
  };
  // Made twice over: the second round finds what the first left in the tables.
  for (int round = 0; round < 2; ++round) {
    int key = 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (round ? ", again" : ""));
      CanvasButton* b = canvas.add_button(key++);
      b->set_label(QStringLiteral("7"));
      c.make(*b);
      EXPECT_EQ(b->background(), c.background);
      EXPECT_EQ(b->foreground(), c.foreground);
      EXPECT_EQ(b->face_font().pointSize(), c.points ? c.points : base.pointSize());
      EXPECT_EQ(b->face_font().family(), base.family());
      EXPECT_EQ(b->name().toStdString(), c.name);
      EXPECT_EQ(b->label(), QStringLiteral("7"));
    }
    for (int k = 1; k < key; ++k) canvas.remove_button(k);
  }
}

// Text faces are painted once and copied after; a button held down, or of another colour with the
// same label and size, has a face of its own.
TEST_F(CanvasButtonsTest, AHeldDownOrRecolouredTextButtonShowsItsOwnFace) {
  CanvasButton* a = canvas.add_button(1);
  CanvasButton* b = canvas.add_button(2);
  for (CanvasButton* f : {a, b}) f->set_label(QStringLiteral("5"));
  a->set_background("#d3d3d3");
  b->set_background("#ff0000");
  a->place_top_left(100, 100);
  b->place_top_left(200, 100);
  // Near the corner: no glyph there.
  const QPoint in_a(a->x() + 1, a->y() + 1), in_b(b->x() + 1, b->y() + 1);
  EXPECT_EQ(pixel(in_a), QColor("#d3d3d3").rgb());
  EXPECT_EQ(pixel(in_b), QColor("#ff0000").rgb());
  send(QEvent::MouseButtonPress, in_a, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(pixel(in_a), QColor("#d3d3d3").darker(125).rgb()) << "held down";
  send(QEvent::MouseButtonRelease, in_a, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(pixel(in_a), QColor("#d3d3d3").rgb()) << "let go";
}

// Every change of a button's face asks for its rectangle to be painted again, also when its size
// stays the same.
TEST_F(CanvasButtonsTest, EveryChangeOfAFaceRepaintsTheButton) {
  struct PaintLog : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } paints;
  canvas.installEventFilter(&paints);
  window.resize(400, 300);
  window.show();
  CanvasButton* b = canvas.add_button(1);
  b->set_label(QStringLiteral("7"));
  b->place_top_left(100, 100);
  auto painted_after = [&](const std::function<void()>& change) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    paints.painted = QRegion();
    change();
    for (int i = 0; i < 20 && !paints.painted.contains(b->geometry().translated(-canvas.pos()));
         ++i)
      QCoreApplication::processEvents();
    return paints.painted.contains(b->geometry().translated(-canvas.pos()));
  };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"label of the same width", [&] { b->set_label(QStringLiteral("8")); }},
      {"background", [&] { b->set_background("#ff0000"); }},
      {"foreground", [&] { b->set_foreground("#00ff00"); }},
      {"held down",
       [&] {
         send(QEvent::MouseButtonPress, {102, 102}, Qt::LeftButton, Qt::LeftButton);
       }},
      {"let go",
       [&] {
         send(QEvent::MouseButtonRelease, {102, 102}, Qt::LeftButton, Qt::NoButton);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(painted_after(change));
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
