// What a screen reader and a keyboard user get: names, roles and states through Qt's
// accessibility interfaces, Tab order, keyboard activation, the focus mark, and presses that
// return before their command runs. The real-window suite checks the same through AT-SPI, with
// the events that tell of changes (real_window/accessibility.sh).

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "circuit_builder.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

QAccessibleInterface* iface(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

class AccessibilityTest : public AppTest {
 protected:
  // Input lines 1 and 2 into an AND gate whose output, line 3, lights lamp 0; line 2 also on
  // the second input of a NOR gate; a NOT gate and lamp 1 with nothing connected.
  void build() {
    set& s = *app;
    CircuitBuilder b(s);
    in1 = b.input(200);
    in2 = b.input(300);
    and_gate = b.gate(GateKind::And, 300, 250);
    b.connect(in1, and_gate, 1);
    b.connect(in2, and_gate, 2);
    nor_gate = b.gate(GateKind::Nor, 300, 400);
    b.connect(in2, nor_gate, 2);
    not_gate = b.gate(GateKind::Not, 300, 500);
    lamp0 = b.lamp(500, 250);
    b.connect_lamp(b.output(and_gate), lamp0);
    lamp1 = b.lamp(500, 500);
    line1 = b.line_button(in1);
    line2 = b.line_button(in2);
    and_button = b.gate_button(and_gate);
    nor_button = b.gate_button(nor_gate);
    not_button = b.gate_button(not_gate);
    lamp0_button = b.lamp_button(lamp0);
    lamp1_button = b.lamp_button(lamp1);
  }
  // The canvas's accessible child for a button.
  QAccessibleInterface* child(const CanvasButton* b) const {
    QAccessibleInterface* canvas = iface(app->can1);
    for (int i = 0; i < canvas->childCount(); ++i) {
      QAccessibleInterface* c = canvas->child(i);
      if (c && c->rect().topLeft() == app->win->mapToGlobal(b->geometry().topLeft()) &&
          c->rect().size() == b->geometry().size())
        return c;
    }
    return nullptr;
  }
  void activate() {
    app->win->activateWindow();
    QApplication::setActiveWindow(app->win);
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->win));
  }
  // What has the keyboard focus, by its accessible name: a widget, or a canvas button.
  std::string focus() const {
    QWidget* w = QApplication::focusWidget();
    if (!w) return "(none)";
    if (w == app->can1) {
      const std::optional<int> key = app->can1->focused_key();
      if (!key) return "(canvas)";
      return app->can1->button_name(*app->can1->button(*key)).toStdString();
    }
    return iface(w)->text(QAccessible::Name).toStdString();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    QTest::keyClick(w ? w : app->win.data(), k, mods);
  }

  int in1 = 0, in2 = 0, lamp0 = 0, lamp1 = 0;
  GateRef and_gate{}, nor_gate{}, not_gate{};
  CanvasButton *line1 = nullptr, *line2 = nullptr, *and_button = nullptr, *nor_button = nullptr,
               *not_button = nullptr, *lamp0_button = nullptr, *lamp1_button = nullptr;
};

TEST_F(AccessibilityTest, WindowIsAFrameAndCanvasIsNamed) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  EXPECT_EQ(iface(app->win)->role(), QAccessible::Window);
  EXPECT_EQ(iface(app->win)->text(QAccessible::Name).toStdString(), "Logic circuit simulator");
  EXPECT_EQ(iface(app->can1)->role(), QAccessible::Canvas);
  EXPECT_EQ(iface(app->can1)->text(QAccessible::Name).toStdString(), "Circuit");
}

// Each button says what it is, its number and the lines it is on; lamps and input lines are
// on/off buttons whose state is their value, gates have no such state.
TEST_F(AccessibilityTest, CanvasButtonsSayTheirLinesAndValues) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  struct Case {
    const CanvasButton* button;
    const char* name;
    bool checkable;
    const char* description;
  };
  const Case before[] = {
      {line1, "Input line 1", true, ""},
      {line2, "Input line 2", true, ""},
      {and_button, "AND gate 0, input lines 1 and 2, output line 3", false, ""},
      {nor_button, "NOR gate 0, input line 2", false, ""},
      {not_button, "NOT gate 0", false, ""},
      {lamp0_button, "Lamp 0, on line 3", true, "unlit"},
      {lamp1_button, "Lamp 1", true, "unlit"},
  };
  ASSERT_EQ(iface(app->can1)->childCount(), 7);
  for (const Case& c : before) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* i = child(c.button);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(i->text(QAccessible::Description).toStdString(), c.description);
    EXPECT_EQ(i->role(), QAccessible::Button);
    EXPECT_EQ(i->state().checkable, c.checkable);
    EXPECT_FALSE(i->state().checked);
    // The tooltip says the same.
    EXPECT_EQ(app->can1->button_name(*c.button).toStdString(), c.name);
  }

  // Run with both inputs on: the inputs and the AND gate's lamp are on, the other lamp is not.
  app->zikkou();
  app->line_zikkou(line1);
  app->line_zikkou(line2);
  EXPECT_TRUE(child(line1)->state().checked);
  EXPECT_TRUE(child(line2)->state().checked);
  EXPECT_TRUE(child(lamp0_button)->state().checked);
  EXPECT_EQ(child(lamp0_button)->text(QAccessible::Description).toStdString(), "lit");
  EXPECT_FALSE(child(lamp1_button)->state().checked);
  EXPECT_FALSE(child(and_button)->state().checked);
  app->line_zikkou(line2);
  EXPECT_FALSE(child(line2)->state().checked);
  EXPECT_FALSE(child(lamp0_button)->state().checked);
  EXPECT_EQ(child(lamp0_button)->text(QAccessible::Description).toStdString(), "unlit");
  // Leaving run mode resets every value.
  app->line_zikkou(line2);
  app->zikkou();
  EXPECT_FALSE(child(line1)->state().checked);
  EXPECT_FALSE(child(lamp0_button)->state().checked);
}

// The names follow the connections as they change, and undo brings back the old ones.
TEST_F(AccessibilityTest, NamesFollowTheCircuit) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  app->line_syou(in2);
  EXPECT_EQ(child(and_button)->text(QAccessible::Name).toStdString(),
            "AND gate 0, input line 1, output line 3");
  EXPECT_EQ(child(nor_button)->text(QAccessible::Name).toStdString(), "NOR gate 0");
  EXPECT_EQ(iface(app->can1)->childCount(), 6);
  app->line_syou(3);
  EXPECT_EQ(child(lamp0_button)->text(QAccessible::Name).toStdString(), "Lamp 0");
}

// Every word of the names is the language's: the parts come from the text table.
TEST_F(AccessibilityTest, NamesComeFromTheTextTable) {
  std::vector<std::string> lines = split_lines(work.read("data/language/English.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(Text::End));
  const std::pair<Text, const char*> parts[] = {
      {Text::GateInputPart, "<in %1>"},   {Text::GateInputsPart, "<in %1+%2>"},
      {Text::GateOutputPart, "<out %1>"}, {Text::LampLinePart, "<on %1>"},
      {Text::LampLit, "<lit>"},           {Text::LampUnlit, "<unlit>"},
      {Text::CanvasName, "<canvas>"},     {Text::AndGateTip, "<AND>"},
      {Text::LampTip, "<lamp>"},          {Text::InputLineName, "<input %1>"}};
  for (const auto& [entry, part] : parts) lines[static_cast<size_t>(entry)] = part;
  std::string table;
  for (size_t i = 0; i < lines.size(); ++i) table += (i ? "\n" : "") + lines[i];
  work.write("data/language/English.txt", table);
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  EXPECT_EQ(iface(app->can1)->text(QAccessible::Name).toStdString(), "<canvas>");
  EXPECT_EQ(child(and_button)->text(QAccessible::Name).toStdString(), "<AND> 0<in 1+2><out 3>");
  EXPECT_EQ(child(nor_button)->text(QAccessible::Name).toStdString(), "NOR gate 0<in 2>");
  EXPECT_EQ(child(lamp0_button)->text(QAccessible::Name).toStdString(), "<lamp> 0<on 3>");
  EXPECT_EQ(child(lamp1_button)->text(QAccessible::Description).toStdString(), "<unlit>");
  EXPECT_EQ(child(line2)->text(QAccessible::Name).toStdString(), "<input 2>");
}

// Every shipped language has the entries, with the numbers in the same places as English.
TEST_F(AccessibilityTest, EveryLanguageHasTheNamesParts) {
  const auto markers = [](const std::string& text) {
    std::multiset<std::string> found;
    static const QRegularExpression marker("%[0-9]+");
    for (const auto& m : marker.globalMatch(QString::fromStdString(text)))
      found.insert(m.captured().toStdString());
    return found;
  };
  const std::vector<std::string> english = split_lines(work.read("data/language/English.txt"));
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(work.path() / "data/language")) {
    SCOPED_TRACE(f.path().filename().string());
    const std::vector<std::string> lines = split_lines(work.read(f.path()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(Text::End));
    for (Text t : {Text::GateInputPart, Text::GateInputsPart, Text::GateOutputPart,
                   Text::LampLinePart, Text::LampLit, Text::LampUnlit, Text::CanvasName}) {
      const size_t i = static_cast<size_t>(t);
      SCOPED_TRACE(i);
      EXPECT_FALSE(lines[i].empty());
      EXPECT_EQ(markers(lines[i]), markers(english[i]));
    }
    ++files;
  }
  EXPECT_EQ(files, 10);
}

// The mode buttons and the palette are on/off buttons, on while lit; the palette out of sight is
// not shown to a screen reader; Save, Open, Language and Web have no state.
TEST_F(AccessibilityTest, ModeAndToolButtonsAreCheckedWhileLit) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  set& s = *app;
  const std::vector<Button*> modes = {s.but3, s.but4, s.but5, s.but6};
  for (Button* b : modes) EXPECT_TRUE(iface(b)->state().checkable);
  for (Button* b : {s.but1_button, s.but2, s.but7, s.but8}) {
    EXPECT_FALSE(iface(b)->state().checkable);
    EXPECT_EQ(iface(b)->role(), QAccessible::Button);
  }
  const std::pair<void (set::*)(), Button*> cases[] = {{&set::seisaku, s.but3},
                                                       {&set::syoukyo, s.but4},
                                                       {&set::yazirusi, s.but5},
                                                       {&set::zikkou, s.but6}};
  for (const auto& [command, lit] : cases) {
    SCOPED_TRACE(iface(lit)->text(QAccessible::Name).toStdString());
    (s.*command)();
    for (Button* b : modes) EXPECT_EQ(iface(b)->state().checked, b == lit);
  }
  s.seisaku();
  s.bute->click();
  for (Button* b : s.palette()) {
    EXPECT_TRUE(iface(b)->state().checkable);
    EXPECT_EQ(iface(b)->state().checked, b == s.bute);
    EXPECT_FALSE(iface(b)->state().invisible);
  }
  s.yazirusi();
  for (Button* b : s.palette()) {
    EXPECT_FALSE(iface(b)->state().checked);
    EXPECT_TRUE(iface(b)->state().invisible);
  }
}

// Tab goes through the toolbar, the palette while it is shown, then the canvas's buttons in
// reading order (rows by their centres, top to bottom, each left to right), and round again;
// Shift+Tab goes back.
TEST_F(AccessibilityTest, TabFollowsReadingOrder) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  activate();
  const std::vector<std::string> toolbar = {
      "Save the circuit to a file",
      "Open a circuit file",
      "Create: place gates, lamps and lines",
      "Erase gates, lamps and lines",
      "Arrow: leave the current mode",
      "Run or pause the circuit; in run mode keys 1 to 9 toggle the inputs",
      "Choose the language (takes effect at the next start)",
      "Open the user guide in the browser"};
  const std::vector<std::string> palette = {
      "NOT gate",
      "OR gate",
      "NOR gate",
      "XOR gate",
      "AND gate",
      "NAND gate",
      "Line tool: draw lines from the input rail or from a gate output",
      "Lamp"};
  // Line 1's button (centre y 198) comes before the row at 250, line 2's (298) after it; the NOT
  // gate and lamp 1 share a row, the gate on the left.
  const std::vector<std::string> canvas = {"Input line 1",
                                           "AND gate 0, input lines 1 and 2, output line 3",
                                           "Lamp 0, on line 3",
                                           "Input line 2",
                                           "NOR gate 0, input line 2",
                                           "NOT gate 0",
                                           "Lamp 1"};

  struct Case {
    const char* mode;
    void (set::*command)();
    bool palette_shown;
  };
  // Arrow mode after Create: the palette moved out of sight is out of the keyboard's reach too.
  for (const Case& c : {Case{"create", &set::seisaku, true}, Case{"arrow", &set::yazirusi, false},
                        Case{"run", &set::zikkou, false}}) {
    SCOPED_TRACE(c.mode);
    (app.get()->*c.command)();
    app->but1_button->setFocus(Qt::OtherFocusReason);
    std::vector<std::string> expected(toolbar.begin() + 1, toolbar.end());
    if (c.palette_shown) expected.insert(expected.end(), palette.begin(), palette.end());
    expected.insert(expected.end(), canvas.begin(), canvas.end());
    expected.push_back(toolbar[0]);
    std::vector<std::string> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
      key(Qt::Key_Tab);
      seen.push_back(focus());
    }
    EXPECT_EQ(seen, expected);
    std::vector<std::string> back;
    for (size_t i = 0; i < expected.size(); ++i) {
      key(Qt::Key_Backtab, Qt::ShiftModifier);
      back.push_back(focus());
    }
    std::vector<std::string> reversed(expected.rbegin() + 1, expected.rend());
    reversed.push_back(toolbar[0]);
    EXPECT_EQ(back, reversed);
  }
}

// Space or Return on a focused button does what its click does.
TEST_F(AccessibilityTest, SpaceAndReturnPressTheFocusedButton) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  activate();
  app->but6->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Space);
  EXPECT_EQ(app->model.zikkou1, 1);
  app->can1->focus_button(app->model.line_B[in1 - 1].button);
  ASSERT_EQ(focus(), "Input line 1");
  key(Qt::Key_Space);
  EXPECT_EQ(app->model.line_z[in1 - 1], 1);
  key(Qt::Key_Return);
  EXPECT_EQ(app->model.line_z[in1 - 1], 0);
  key(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(app->model.line_z[in1 - 1], 1);
  // Other keys press nothing.
  key(Qt::Key_A);
  key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(app->model.line_z[in1 - 1], 1);
  app->but6->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  EXPECT_EQ(app->model.zikkou1, 0);
}

// The focused button, and only it, shows the mark: a white ring inside its edge and a black one
// within that.
TEST_F(AccessibilityTest, FocusedButtonShowsTheFocusMark) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  activate();
  const auto marked = [&](const CanvasButton* b) {
    const QImage shot = app->can1->grab().toImage();
    const QPoint at = b->geometry().topLeft() - app->can1->pos();
    return shot.pixelColor(at + QPoint(1, 1)) == Qt::white &&
           shot.pixelColor(at + QPoint(2, 2)) == Qt::black;
  };
  const auto save_marked = [&] {
    const QImage shot = app->but1_button->grab().toImage();
    return shot.pixelColor(1, 1) == Qt::white && shot.pixelColor(2, 2) == Qt::black;
  };
  EXPECT_FALSE(marked(line1));
  EXPECT_FALSE(save_marked());
  app->but1_button->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(save_marked());
  app->can1->focus_button(app->model.line_B[in1 - 1].button);
  EXPECT_FALSE(save_marked());
  EXPECT_TRUE(marked(line1));
  EXPECT_FALSE(marked(lamp0_button));
  key(Qt::Key_Tab);
  EXPECT_FALSE(marked(line1));
  EXPECT_TRUE(marked(and_button));
  // Not while the canvas has no focus.
  app->but2->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(marked(and_button));
}

// A press through accessibility returns before its command runs, so a screen reader waits on no
// question; the command runs from the event loop.
TEST_F(AccessibilityTest, PressReturnsBeforeTheCommandRuns) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  build();
  iface(app->but4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE(is_highlighted(app->but4));
  QCoreApplication::processEvents();
  ASSERT_TRUE(is_highlighted(app->but4));

  dialogs.answer_yes();
  child(not_button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(dialogs.take().empty());
  EXPECT_EQ(iface(app->can1)->childCount(), 7);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.take().size(), 1u);
  EXPECT_EQ(app->model.butA[not_gate.n].button, kNoButton);
  EXPECT_EQ(iface(app->can1)->childCount(), 6);
}

}  // namespace
}  // namespace lcs::testing
