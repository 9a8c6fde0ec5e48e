// The main window's keys: 1 to 9 toggle input lines in run mode exactly as their line buttons do,
// Ctrl+S and Ctrl+O are the Save and Open buttons; and the names and tooltips of the buttons.

#include <gtest/gtest.h>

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
  Button* line_button(int k) const { return app->button(app->model.line_B[k - 1].button); }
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

TEST_F(KeyboardTest, CtrlSAndCtrlOAreTheSaveAndOpenButtons) {
  build_circuit();
  app->zikkou();
  key(Qt::Key_1);
  dialogs.answer_no();
  dialogs.answer_no();

  key(Qt::Key_S, Qt::ControlModifier);
  key(Qt::Key_O, Qt::ControlModifier);

  const std::vector<ShownBox> expected = {
      {"yes_no", app->text(Text::Confirm).toStdString(),
       app->text(Text::SaveQuestion).toStdString()},
      {"yes_no", app->text(Text::Confirm).toStdString(),
       app->text(Text::OpenQuestion).toStdString()},
  };
  EXPECT_EQ(dialogs.take(), expected);
  // Save began with the mode reset: run mode is over and the input is back at 0.
  EXPECT_EQ(app->model.zikkou1, 0);
  EXPECT_EQ(app->model.line_z[0], 0);
  EXPECT_EQ(line_button(1)->background(), kLineButtonOff);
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
    if (buttons[i] == s.but1_button)
      EXPECT_EQ(buttons[i]->toolTip(), entry + " (Ctrl+S)");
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

}  // namespace
}  // namespace lcs::testing
