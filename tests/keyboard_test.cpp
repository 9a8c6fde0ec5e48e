// The main window's keys: 1 to 9 toggle input lines in run mode exactly as their line buttons do,
// Ctrl+S (until there is a file, and keeping the mode) and Ctrl+O are the Save and Open buttons;
// and the names and tooltips of the buttons.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

class KeyboardTest : public AppTest {
 protected:
  // Input lines 1 and 2 with their line buttons, and line 3 without one (as a gate's output
  // line has none).
  void build_circuit() {
    set& s = start_app();
    ASSERT_TRUE(s.startup_ok());
    add_line({100, 150, 300, 150}, true);
    add_line({100, 250, 300, 250}, true);
    add_line({350, 150, 500, 150}, false);
    s.model.line_N = 3;
    s.win->activateWindow();
    QApplication::setActiveWindow(s.win);
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.win));
  }
  void add_line(Line segments, bool input) {
    CircuitModel& m = app->model;
    const int number = static_cast<int>(m.line.size()) + 1;
    LineButtonRecord rec;
    if (input) {
      rec.label = number;
      rec.x = 80;
      rec.y = segments[1];
      rec.button = app->make_line_button(number, segments[1]);
    }
    m.line.push_back(std::move(segments));
    m.line_z.push_back(0);
    m.line_B.push_back(rec);
  }
  CanvasButton* line_button(int k) const { return app->button(app->model.line_B[k - 1].button); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(app->win, k, mods);
  }
  size_t items() const { return app->can1->store().size(); }
};

TEST_F(KeyboardTest, NumberKeysToggleInputLinesInRunModeLikeTheirButtons) {
  build_circuit();
  app->zikkou();
  ASSERT_EQ(app->model.zikkou1, 1);

  key(Qt::Key_1);
  EXPECT_EQ(app->model.line_z, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(line_button(1)->background(), kHighlight);
  EXPECT_EQ(line_button(2)->background(), kLineButtonOff);

  key(Qt::Key_2);
  EXPECT_EQ(app->model.line_z, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(line_button(2)->background(), kHighlight);

  // A key and a press on the button are the same toggle: together they cancel.
  const CircuitModel before = app->model;
  key(Qt::Key_1);
  line_button(1)->invoke_press();
  EXPECT_EQ(app->model, before);
  EXPECT_EQ(line_button(1)->background(), kHighlight);

  key(Qt::Key_1);
  EXPECT_EQ(app->model.line_z, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(line_button(1)->background(), kLineButtonOff);
}

TEST_F(KeyboardTest, NumberKeysDoNothingOutsideRunModeOrWithoutALineButton) {
  build_circuit();
  const Qt::Key all[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                         Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
  {
    SCOPED_TRACE("outside run mode");
    const CircuitModel before = app->model;
    const size_t drawn = items();
    for (Qt::Key k : all) key(k);
    EXPECT_EQ(app->model, before);
    EXPECT_EQ(items(), drawn);  // nothing evaluated, nothing drawn
    EXPECT_EQ(line_button(1)->background(), kLineButtonOff);
  }
  {
    SCOPED_TRACE("in run mode, keys of lines without a button and of missing lines");
    app->zikkou();
    const CircuitModel before = app->model;
    const size_t drawn = items();
    for (Qt::Key k : {Qt::Key_3, Qt::Key_4, Qt::Key_9, Qt::Key_0}) key(k);
    EXPECT_EQ(app->model, before);
    EXPECT_EQ(items(), drawn);
  }
  EXPECT_TRUE(dialogs.take().empty());
}

TEST_F(KeyboardTest, CtrlSAsksAsSaveButKeepsRunModeWhileCtrlOResetsIt) {
  build_circuit();
  app->zikkou();
  key(Qt::Key_1);
  dialogs.answer_no();
  dialogs.answer_no();

  key(Qt::Key_S, Qt::ControlModifier);
  // Nothing saved yet: the Save question, answered No, and run mode goes on with input 1 at 1.
  EXPECT_EQ(app->model.zikkou1, 1);
  EXPECT_EQ(app->model.line_z[0], 1);
  EXPECT_EQ(line_button(1)->background(), kHighlight);
  key(Qt::Key_O, Qt::ControlModifier);

  const std::vector<ShownBox> expected = {
      {"yes_no", app->text(Text::Confirm).toStdString(),
       app->text(Text::SaveQuestion).toStdString()},
      {"yes_no", app->text(Text::Confirm).toStdString(),
       app->text(Text::OpenQuestion).toStdString()},
  };
  EXPECT_EQ(dialogs.take(), expected);
  // Open began with the mode reset, as its button does: run mode is over, the input back at 0.
  EXPECT_EQ(app->model.zikkou1, 0);
  EXPECT_EQ(app->model.line_z[0], 0);
  EXPECT_EQ(line_button(1)->background(), kLineButtonOff);
}

// What a click does next depends on the toolbar's and the palette's highlights, the palette's
// place and the open line: Ctrl+S, with a file or asking for one, leaves every one of them as it
// was, while the Save button resets the mode.
TEST_F(KeyboardTest, CtrlSKeepsTheModeThePaletteChoiceAndAnOpenLine) {
  struct Look {
    std::vector<std::string> faces;  // background and label of every toolbar and palette button
    std::vector<int> xs;             // the palette buttons' places: shown at 0, hidden off-screen
    CircuitModel model;              // with the open line, its ends and the drag state
    size_t items;
    bool operator==(const Look&) const = default;
  };
  auto look = [&] {
    Look l;
    std::vector<Button*> buttons = {app->but3, app->but4, app->but5, app->but6};
    for (Button* b : app->palette()) buttons.push_back(b);
    for (Button* b : buttons) l.faces.push_back((b->background() + " " + b->label()).toStdString());
    for (Button* b : app->palette()) l.xs.push_back(b->x());
    l.model = app->model;
    l.items = items();
    return l;
  };
  const std::string file = (work.path() / "kept.txt").string();
  struct Case {
    const char* name;
    std::function<void()> state;
  } cases[] = {
      {"Create, the AND gate chosen",
       [&] {
         app->seisaku();
         app->bute->invoke();
       }},
      {"the line tool, a line open and dragged",
       [&] {
         app->seisaku();
         app->butg->invoke();
         app->line_seisaku(150, 400);
         app->can1_clicknow(250, 400);
       }},
      {"the line tool, a segment drawn",
       [&] {
         app->seisaku();
         app->butg->invoke();
         app->line_seisaku(150, 400);
         app->can1_clicknow(250, 400);
         app->can1_clickend(250, 400);
       }},
      {"run mode, input 1 at 1",
       [&] {
         app->zikkou();
         key(Qt::Key_1);
       }},
      {"Erase", [&] { app->syoukyo(); }},
  };
  for (bool with_file : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_file ? ", saved before" : ", the first save"));
      app.reset();
      std::filesystem::remove(file);
      build_circuit();
      if (with_file) {
        ASSERT_TRUE(app->save_to(QString::fromStdString(file)));
      }
      c.state();
      const Look before = look();
      if (!with_file) {
        dialogs.answer_yes();
        dialogs.answer_file(file);
      }
      key(Qt::Key_S, Qt::ControlModifier);
      EXPECT_TRUE(dialogs.all_answers_used());
      EXPECT_EQ(work.read("kept.txt"), app->circuit_file_text());
      EXPECT_FALSE(app->circuit_changed());
      EXPECT_TRUE(look() == before);
      dialogs.take();
    }
  }
  // The Save button keeps its behaviour: it leaves the mode before it asks.
  app.reset();
  build_circuit();
  cases[0].state();
  dialogs.answer_no();
  app->but1_button->invoke();
  EXPECT_EQ(app->bute->background(), kIdle);
  EXPECT_EQ(app->but3->background(), kIdle);
  EXPECT_LT(app->bute->x(), 0);
}

TEST_F(KeyboardTest, CtrlSSavesAgainToTheFileLastSavedOrOpenedWithoutAsking) {
  const std::string a = (work.path() / "a.txt").string();
  const std::string b = (work.path() / "b.txt").string();
  auto save_as = [&](const std::string& path, bool with_keys) {
    dialogs.answer_yes();
    dialogs.answer_file(path);
    if (with_keys)
      key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    else
      app->fairu();
  };
  auto open = [&](const std::string& path) {
    dialogs.answer_yes();
    dialogs.answer_file(path);
    app->open();
  };
  auto change = [&] { add_line({100, 350, 300, 350}, true); };
  struct Case {
    const char* name;
    std::function<void()> before;
    // The file Ctrl+S must write without a box, or "" when it must ask as Save does.
    std::string written;
    std::vector<std::string> kinds;  // boxes shown by Ctrl+S
  } cases[] = {
      {"nothing saved or opened yet", [] {}, "", {"yes_no"}},
      {"after Save", [&] { save_as(a, false); }, a, {}},
      {"after Ctrl+Shift+S", [&] { save_as(a, true); }, a, {}},
      {"after Open",
       [&] {
         work.write("b.txt", app->circuit_file_text());
         open(b);
       },
       b,
       {}},
      // Undo of Open goes back to a circuit that never was in b.txt.
      {"after Open undone",
       [&] {
         work.write("b.txt", app->circuit_file_text());
         open(b);
         app->undo();
       },
       "",
       {"yes_no"}},
      {"after Save, the file's folder gone",
       [&] {
         std::filesystem::create_directories(work.path() / "sub");
         save_as((work.path() / "sub" / "c.txt").string(), false);
         std::filesystem::rename(work.path() / "sub", work.path() / "gone");
         work.write("sub", "a file where the folder was");
       },
       "",
       {"error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    build_circuit();
    c.before();
    change();
    dialogs.take();
    const std::string before_b = work.read("b.txt");
    if (c.kinds == std::vector<std::string>{"yes_no"}) dialogs.answer_no();
    key(Qt::Key_S, Qt::ControlModifier);
    std::vector<std::string> kinds;
    for (const ShownBox& box : dialogs.take()) kinds.push_back(box.kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_TRUE(dialogs.all_answers_used());
    if (!c.written.empty()) {
      EXPECT_EQ(work.read(c.written), app->circuit_file_text());
      EXPECT_FALSE(app->circuit_changed());
    } else {
      EXPECT_TRUE(app->circuit_changed());
      EXPECT_EQ(work.read("b.txt"), before_b);
    }
  }
}

class ButtonNamesTest : public AppTest {};

TEST_F(ButtonNamesTest, PaletteAndToolbarButtonsAreNamedFromTheirTextEntries) {
  // A language file with all entries: each button must show its own entry.
  std::string lines;
  for (int n = 0; n < 44; ++n) lines += "entry " + std::to_string(n) + "\n";
  work.write("data/language/Test.txt", lines);
  work.write("data/system/language.txt", "Test");
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());

  const std::array<Button*, 16> buttons = {s.buta, s.butb, s.butc,        s.butd, s.bute, s.butf,
                                           s.butg, s.buth, s.but1_button, s.but2, s.but3, s.but4,
                                           s.but5, s.but6, s.but7,        s.but8};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const QString entry = QString("entry %1").arg(28 + i);
    EXPECT_EQ(buttons[i]->accessibleName(), entry);
    // The button asks as Ctrl+Shift+S does; Ctrl+S saves again without asking once there is a
    // file.
    if (buttons[i] == s.but1_button)
      EXPECT_EQ(buttons[i]->toolTip(),
                entry +
                    " (Ctrl+Shift+S)\nCtrl+S: save again to the file last saved or opened, "
                    "without asking");
    else if (buttons[i] == s.but2)
      EXPECT_EQ(buttons[i]->toolTip(), entry + " (Ctrl+O)");
    else
      EXPECT_EQ(buttons[i]->toolTip(), entry);
  }
}

TEST_F(ButtonNamesTest, OlderLanguageFilesGetEnglishNames) {
  // A language file with only the first 25 entries.
  std::string lines;
  for (int n = 0; n < 25; ++n) lines += "entry " + std::to_string(n) + "\n";
  work.write("data/language/Old.txt", lines);
  work.write("data/system/language.txt", "Old");
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  EXPECT_EQ(s.buta->accessibleName().toStdString(), "NOT gate");
  EXPECT_EQ(s.buth->accessibleName().toStdString(), "Lamp");
  EXPECT_EQ(s.but8->accessibleName().toStdString(), "Open the user guide in the browser");
}

// Gate, lamp and line buttons are painted by the canvas; assistive technology finds them as its
// children, named as their palette buttons (the gate with its number), and can press them.
TEST_F(ButtonNamesTest, CanvasButtonsAreNamedPressableChildrenOfTheCanvas) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  const ButtonHandle gate = s.make_gate_button(GateKind::Xor, 4, 400, 300);
  const ButtonHandle lamp = s.make_lamp_button(0, 500, 300);
  const ButtonHandle line = s.make_line_button(2, 298);
  bool clicked = false;
  s.button(gate)->set_command([&] { clicked = true; });

  QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(s.can1);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->childCount(), 3);
  const std::pair<ButtonHandle, const char*> expected[] = {
      {gate, "XOR gate 4"}, {lamp, "Lamp 0"}, {line, "Input line 2"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* child = canvas->child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->text(QAccessible::Name).toStdString(), expected[i].second);
    EXPECT_EQ(s.can1->button_name(*s.button(expected[i].first)).toStdString(), expected[i].second);
    EXPECT_EQ(child->role(), QAccessible::Button);
    EXPECT_EQ(canvas->indexOfChild(child), i);
    const QRect g = s.button(expected[i].first)->geometry();
    EXPECT_EQ(child->rect(), QRect(s.win->mapToGlobal(g.topLeft()), g.size()));
    EXPECT_EQ(canvas->childAt(child->rect().center().x(), child->rect().center().y()), child);
  }
  QAccessibleActionInterface* action = canvas->child(0)->actionInterface();
  ASSERT_NE(action, nullptr);
  action->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();
  EXPECT_TRUE(clicked);

  s.destroy_button(lamp);
  EXPECT_EQ(canvas->childCount(), 2);
}

// A line button's name is its text entry with the number filled in, whatever form a language
// gives the entry, and it follows a change of language.
TEST_F(ButtonNamesTest, LineButtonNamesFillTheNumberIntoTheEntry) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  const int entry = static_cast<int>(Text::InputLineName);
  ASSERT_GT(s.softText.size(), entry);
  for (const char* pattern : {"Input line %1", "%1 番の入力線", "Line %1 (in)", "Line %12",
                              "100% line %1", "No number"}) {
    SCOPED_TRACE(pattern);
    s.softText[entry] = QString::fromUtf8(pattern);
    const ButtonHandle line = s.make_line_button(7, 298);
    EXPECT_EQ(s.button(line)->name(), QString::fromUtf8(pattern).arg(7));
    s.destroy_button(line);
  }
}

}  // namespace
}  // namespace lcs::testing
