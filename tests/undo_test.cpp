// Undo and redo of editing steps: each step undone and redone gives back exactly the state on
// either side of it (model, open line, button places and colours, canvas picture); run mode is
// left first; a new step drops what was undone; the history is bounded; the keys.

#include "app/undo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <tuple>

#include "editor_fixture.h"
#include "files/circuit_file.h"

namespace lcs::testing {
namespace {

struct ButtonLook {
  ButtonHandle handle;
  int x, y, w, h;
  std::string background, label;
  bool visible;
  bool operator==(const ButtonLook&) const = default;
};

using Item = std::tuple<ItemHandle, int, int, int, int, std::string, bool>;

// Everything a step may change and a user may see.
struct Snapshot {
  CircuitModel model;
  std::vector<ButtonLook> buttons;
  std::vector<Item> picture;
  bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* os) {
  *os << s.buttons.size() << " buttons, " << s.picture.size() << " items, " << s.model.line.size()
      << " lines, line_N " << s.model.line_N << ", canN " << s.model.canN;
}

class UndoTest : public EditorTest {
 protected:
  Snapshot snap() {
    Snapshot s{m(), {}, {}};
    auto look = [&](ButtonHandle h) {
      if (h == kNoButton) return;
      CanvasButton* b = app->button(h);
      ASSERT_NE(b, nullptr) << "no button for handle " << h;
      const QRect g = b->geometry();
      s.buttons.push_back({h, g.x(), g.y(), g.width(), g.height(), b->background().toStdString(),
                           b->label().toStdString(), !b->isHidden()});
    };
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : m().gates(k)) look(g.button);
    for (const LampRecord& l : m().butH) look(l.button);
    for (const LineButtonRecord& r : m().line_B) look(r.button);
    for (const CanvasItem& i : app->can1->store().items())
      s.picture.emplace_back(i.handle, i.x1, i.y1, i.x2, i.y2, i.colour, i.deletable);
    return s;
  }
  UndoHistory& history() { return app->history(); }

  // An input line from the rail at height y, drawn to (x, y) and left open.
  void open_line(int y, int x) {
    right_press(150, y);
    drag_to(x, y);
  }
  // An input line at height y into a new NOT gate at (gx, y); returns the gate's number.
  int line_into_not(int y, int gx) {
    open_line(y, gx - 100);
    const int n = place(GateKind::Not, gx, y);
    click_gate(GateKind::Not, n);
    return n;
  }
  // The circuit of the file example: input line 1 into NOT gate 0, its output line 2 to lamp 0.
  void not_to_lamp() {
    const int n = line_into_not(200, 300);
    choose(app->butg);
    dialogs.answer_yes();
    click_gate(GateKind::Not, n);
    drag_to(380, 200);
    place_lamp(450, 200);
    click_lamp(0);
  }
};

// Model with the widgets' handles left out: a step done again after its undo makes new buttons.
CircuitModel without_handles(CircuitModel m) {
  for (GateKind k : kAllGateKinds)
    for (GateRecord& g : m.gates(k)) g.button = g.button ? 1 : 0;
  for (LampRecord& l : m.butH) l.button = l.button ? 1 : 0;
  for (LineButtonRecord& r : m.line_B) r.button = r.button ? 1 : 0;
  m.canid.reset();
  return m;
}

struct StepCase {
  const char* name;
  std::function<void()> setup;
  std::function<void()> step;
  int steps = 1;
};

TEST_F(UndoTest, EachStepUndoneAndRedoneGivesBackBothSides) {
  const std::string example = std::string(LCS_FIXTURES_DIR) + "/files/example.txt";
  const StepCase cases[] = {
      {"place a gate", [] {}, [this] { place(GateKind::Or, 300, 200); }},
      {"place a lamp over another", [this] { place_lamp(300, 200); },
       [this] { place_lamp(302, 203); }},
      {"start a line at the rail", [this] { line_into_not(100, 300); },
       [this] { right_press(150, 300); }},
      {"start a branch", [this] { line_into_not(200, 400); },
       [this] {
         dialogs.answer_yes();
         right_press(200, 202);
       }},
      {"branch refused, new line instead", [this] { line_into_not(200, 400); },
       [this] {
         dialogs.answer_no();
         right_press(200, 202);
       }},
      {"start a line at a gate output", [this] { line_into_not(200, 300); },
       [this] {
         choose(app->butg);
         dialogs.answer_yes();
         click_gate(GateKind::Not, 0);
       }},
      {"first segment", [this] { right_press(150, 200); }, [this] { drag_to(300, 210); }},
      {"second segment, after the refresh", [this] { open_line(200, 300); },
       [this] {
         drag(QPoint(300, 200), {QPoint(310, 260), QPoint(290, 350), QPoint(300, 351)});
       }},
      {"connect to a NOT gate",
       [this] {
         open_line(200, 250);
         place(GateKind::Not, 400, 260);
       },
       [this] { click_gate(GateKind::Not, 0); }},
      {"connector replacing a vertical stroke",
       [this] {
         open_line(200, 250);
         drag_to(250, 400);
         place(GateKind::And, 400, 300);
       },
       [this] { click_gate(GateKind::And, 0); }},
      {"connect to a lamp",
       [this] {
         open_line(200, 250);
         place_lamp(400, 300);
       },
       [this] { click_lamp(0); }},
      {"erase an input line",
       [this] {
         line_into_not(200, 300);
         line_into_not(300, 400);
         erase_mode();
       },
       [this] {
         dialogs.answer_yes();
         app->can1_click(150, 203);
       }},
      {"erase a gate and the line it drives",
       [this] {
         not_to_lamp();
         erase_mode();
       },
       [this] {
         dialogs.answer_yes();
         click_gate(GateKind::Not, 0);
       }},
      {"erase a lamp",
       [this] {
         not_to_lamp();
         erase_mode();
       },
       [this] {
         dialogs.answer_yes();
         click_lamp(0);
       }},
      {"a lamp in erase mode: connected, then erased",
       [this] {
         open_line(200, 250);
         place_lamp(400, 300);
         erase_mode();
       },
       [this] {
         dialogs.answer_yes();
         click_lamp(0);
       },
       2},
      {"erase a line at its corner, two Yes",
       [this] {
         open_line(100, 200);
         drag_to(200, 300);
         place_lamp(400, 350);
         click_lamp(0);
         erase_mode();
       },
       [this] {
         dialogs.answer_yes();
         dialogs.answer_yes();
         app->can1_click(197, 103);
       },
       2},
      {"open a file over a circuit",
       [this] {
         not_to_lamp();
         open_line(400, 300);
         place(GateKind::Xor, 500, 500);
       },
       [this, example] {
         dialogs.answer_file(example);
         app->open_f();
       }},
      // The circuit opened again has the same lines as the one before it: drawing on them after
      // the Open must change neither side of the Open.
      {"open a file over itself, then draw on it",
       [this, example] {
         dialogs.answer_file(example);
         app->open_f();
       },
       [this, example] {
         dialogs.answer_file(example);
         app->open_f();
         open_line(400, 300);
       },
       3},
      {"open a file over a revision of itself",
       [this, example] {
         dialogs.answer_file(example);
         app->open_f();
         open_line(400, 300);
         place(GateKind::Xor, 500, 500);
       },
       [this, example] {
         dialogs.answer_file(example);
         app->open_f();
       }},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.setup();
    ASSERT_TRUE(dialogs.all_answers_used());
    const Snapshot before = snap();
    const size_t done = history().undo_count();
    c.step();
    ASSERT_TRUE(dialogs.all_answers_used());
    std::string err;
    ASSERT_TRUE(check_invariants(m(), &err)) << err;
    const Snapshot after = snap();
    EXPECT_EQ(history().undo_count(), done + c.steps);

    for (int i = 0; i < c.steps; ++i) app->undo();
    EXPECT_EQ(snap(), before);
    // The colours at every segment of every line, as the user sees them.
    for (const Line& l : before.model.line)
      for (const Segment& s : segments_of(l))
        EXPECT_EQ(colour_at((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2),
                  *app->can1->store().colour_at((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2));
    for (int i = 0; i < c.steps; ++i) app->redo();
    EXPECT_EQ(snap(), after);
    EXPECT_EQ(history().redo_count(), 0u);

    // Undone, the step can be made again as if it had never been made: the same numbers.
    for (int i = 0; i < c.steps; ++i) app->undo();
    dialogs.take();
    c.step();
    EXPECT_EQ(without_handles(m()), without_handles(after.model));
  }
}

// The middle of a two-Yes erase: undoing one step stops between the two erases.
TEST_F(UndoTest, TwoYesAnswersInOneClickAreTwoSteps) {
  line_into_not(200, 300);
  right_press(600, 203);  // a second line close under the first, beside it on the rail
  drag_to(200, 203);
  place_lamp(400, 260);
  click_lamp(0);
  erase_mode();
  Snapshot between;
  int questions = 0;
  dialogs.on_question = [&](const ShownBox&) {
    if (++questions == 2) between = snap();
  };
  dialogs.answer_yes();
  dialogs.answer_yes();
  app->can1_click(180, 201);
  ASSERT_EQ(questions, 2);
  ASSERT_TRUE(m().line[1].empty());
  app->undo();
  // The second line was highlighted after the snapshot's state; the undo takes that back too.
  between.picture.clear();
  Snapshot now = snap();
  now.picture.clear();
  EXPECT_EQ(now, between);
  EXPECT_TRUE(m().line[0].empty());
  EXPECT_FALSE(m().line[1].empty());
  EXPECT_EQ(colour_at(180, 203), "#00bfff");
}

// The buttons that undo and redo make again answer as the originals did.
TEST_F(UndoTest, ButtonsMadeAgainKeepTheirCommands) {
  not_to_lamp();
  erase_mode();
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  dialogs.answer_yes();
  app->can1_click(150, 203);  // line 1 and its line button
  app->undo();
  app->undo();
  dialogs.take();
  // A click on the gate made again asks to erase it, as before.
  dialogs.answer_no();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(dialogs.take(),
            std::vector<ShownBox>{question(Text::Confirm, Text::EraseItemQuestion)});
  // The line button made again toggles its line in run mode.
  app->zikkou();
  app->button(m().line_B[0].button)->invoke_press();
  EXPECT_EQ(m().line_z, (std::vector<int>{1, 0}));
  EXPECT_EQ(app->button(m().line_B[0].button)->background(), "#AAAA00");
  EXPECT_EQ(app->button(m().butH[0].button)->background(), "#888888");  // NOT of 1 is 0
}

// A button made again goes back to its place in the stack: under the buttons made after it.
TEST_F(UndoTest, ButtonsMadeAgainStackAsBefore) {
  place_lamp(300, 200);
  place_lamp(304, 204);
  place(GateKind::Not, 310, 210);
  app->seisaku();  // the palette on top of them all
  // The topmost button at points where two or three of them overlap, and the window's widgets
  // bottom to top (the canvas under the palette and toolbar).
  auto order = [&] {
    std::vector<std::string> top;
    for (QPoint p : {QPoint(300, 200), QPoint(304, 204), QPoint(310, 210), QPoint(296, 196)}) {
      const std::optional<int> key = app->can1->key_at(p);
      top.push_back(key ? std::to_string(*key) : "none");
    }
    for (QObject* o : app->win->children())
      if (o->isWidgetType() && !static_cast<QWidget*>(o)->isHidden())
        top.push_back(o == app->can1 ? "canvas"
                                     : std::to_string(reinterpret_cast<std::uintptr_t>(o)));
    return top;
  };
  const auto before = order();
  erase_mode();
  dialogs.answer_yes();
  click_lamp(0);
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  app->seisaku();
  app->undo();
  app->undo();
  EXPECT_EQ(order(), before);
}

// Run mode is left first, as the mode commands leave it; a step made in run mode is undone to a
// circuit whose values are reset.
TEST_F(UndoTest, UndoInRunModeLeavesRunMode) {
  open_line(200, 250);
  place(GateKind::Not, 400, 200);
  app->zikkou();
  app->button(m().line_B[0].button)->invoke_press();
  const CircuitModel before = m();
  click_gate(GateKind::Not, 0);  // the gate click connects in run mode too
  ASSERT_EQ(m().butA[0].in1, 1);
  app->zikkou1();

  app->undo();
  EXPECT_EQ(m().zikkou1, 0);
  EXPECT_EQ(app->but6->background(), kIdle);
  EXPECT_EQ(app->but6->label(), app->text(Text::RunStoppedLabel));
  EXPECT_EQ(app->button(m().line_B[0].button)->background(), kLineButtonOff);
  CircuitModel expected = before;
  expected.zikkou1 = 0;
  expected.line_z.assign(expected.line_z.size(), 0);
  EXPECT_EQ(m(), expected);
  EXPECT_EQ(colour_at(200, 200), "#00bfff");

  app->zikkou();
  app->redo();
  EXPECT_EQ(m().zikkou1, 0);
  EXPECT_EQ(app->but6->background(), kIdle);
  EXPECT_EQ(m().butA[0].in1, 1);
  EXPECT_EQ(m().line_z, std::vector<int>{0});
}

// What is no step (mode changes, a drag that commits nothing, an erase answered No, run mode and
// its toggles) stays as part of the state around it: undo then redo gives it back exactly.
TEST_F(UndoTest, WhatIsNoStepIsKeptAcrossUndoAndRedo) {
  not_to_lamp();
  const size_t steps = history().undo_count();
  erase_mode();
  dialogs.answer_no();
  app->can1_click(150, 203);
  app->seisaku();
  choose(app->butg);
  app->can1_clickend(0, 0);
  app->zikkou();
  app->zikkou();  // paused: the NOT output is 1, its line crimson, the lamp lit
  ASSERT_EQ(app->button(m().butH[0].button)->background(), kLampLit);
  EXPECT_EQ(history().undo_count(), steps);
  const Snapshot s = snap();
  app->undo();
  EXPECT_EQ(app->button(m().butH[0].button)->background(), kLampDark);
  app->redo();
  EXPECT_EQ(snap(), s);
  EXPECT_EQ(colour_at(350, 200), "#dc143c");

  // Toggling a thousand times costs the history no more than toggling twice.
  app->zikkou();
  for (int i = 0; i < 2; ++i) app->button(m().line_B[0].button)->invoke_press();
  app->undo();
  const size_t few = history().bytes();
  app->redo();
  app->zikkou();
  for (int i = 0; i < 1000; ++i) app->button(m().line_B[0].button)->invoke_press();
  app->undo();
  EXPECT_EQ(history().bytes(), few);
}

// An Open keeps both circuits whole: what is no step on either side of it (run mode and its
// colours) is kept with that side across undo and redo, as beside any other step.
TEST_F(UndoTest, WhatIsNoStepIsKeptOnBothSidesOfAnOpen) {
  const std::string example = std::string(LCS_FIXTURES_DIR) + "/files/example.txt";
  not_to_lamp();
  dialogs.answer_file(example);
  app->open_f();
  ASSERT_TRUE(dialogs.all_answers_used());
  app->zikkou();
  app->zikkou();  // paused, the example's lines in their values' colours
  const Snapshot opened = snap();
  app->undo();
  app->zikkou();
  app->zikkou();  // the NOT output is 1: the lamp lit
  ASSERT_EQ(app->button(m().butH[0].button)->background(), kLampLit);
  const Snapshot before = snap();
  app->redo();
  EXPECT_EQ(snap(), opened);
  app->undo();
  EXPECT_EQ(snap(), before);
  app->redo();
  app->undo();
  app->redo();
  EXPECT_EQ(snap(), opened);
}

// A colour is given back as the very text the button held, whatever it is: texts the program
// never sets, texts that differ only in case, the empty text.
TEST_F(UndoTest, EveryColourTextComesBackExactly) {
  not_to_lamp();
  place_lamp(450, 300);
  auto lamp = [&](int k) { return app->button(m().butH[k].button); };
  auto line_button = [&] { return app->button(m().line_B[0].button); };
  ASSERT_NE(lamp(1), nullptr);
  ASSERT_NE(line_button(), nullptr);
  lamp(0)->set_background("#aaaa00");  // the lit line button's colour, in lower case
  lamp(1)->set_background(kLineButtonOn);
  line_button()->set_background("no colour at all");
  place(GateKind::Not, 300, 400);
  lamp(0)->set_background("#AAAA00");
  lamp(1)->set_background("#AAAA00 ");
  line_button()->set_background("");
  const Snapshot after = snap();
  app->undo();
  EXPECT_EQ(lamp(0)->background(), "#aaaa00");
  EXPECT_EQ(lamp(1)->background(), kLineButtonOn);
  EXPECT_EQ(line_button()->background(), "no colour at all");
  app->redo();
  EXPECT_EQ(snap(), after);
  EXPECT_EQ(lamp(0)->background(), "#AAAA00");
  EXPECT_EQ(line_button()->background(), "");
}

// The history's size, which bounds it, counts an Open's two circuits: a circuit of a line of
// many segments opened over itself weighs at least both copies of its numbers.
TEST_F(UndoTest, AnOpenWeighsBothItsCircuits) {
  CircuitModel big;
  Line line;
  for (int i = 0; i < 20000; ++i) line.insert(line.end(), {100, 40 + i % 500, 900, 40 + i % 500});
  big.line = {line};
  big.line_z = {0};
  big.line_B = {{kPendingButton, 1, 85, 38}};
  big.line_N = 1;
  const auto file = work.write(
      "big.txt", write_circuit_file(big, [](ButtonHandle) { return std::string("button1"); }));
  for (int i = 0; i < 2; ++i) {
    dialogs.answer_file(file.string());
    app->open_f();
  }
  ASSERT_TRUE(dialogs.all_answers_used());
  ASSERT_EQ(m().line.size(), 1u);
  EXPECT_GE(history().bytes(), 2 * line.size() * sizeof(int));
}

TEST_F(UndoTest, NewStepAfterUndoDropsTheRedoHistory) {
  place(GateKind::Not, 300, 200);
  place(GateKind::Not, 300, 300);
  app->undo();
  EXPECT_EQ(history().redo_count(), 1u);
  place(GateKind::Or, 400, 300);
  EXPECT_EQ(history().redo_count(), 0u);
  const Snapshot s = snap();
  app->redo();
  EXPECT_EQ(snap(), s);
  EXPECT_EQ(m().butA.size(), 1u);
  EXPECT_EQ(m().not1, 0);
}

TEST_F(UndoTest, HistoryKeepsTheLast200Steps) {
  for (int i = 0; i < 205; ++i) place(GateKind::Nand, 300 + i, 300);
  EXPECT_EQ(history().undo_count(), UndoHistory::kMaxSteps);
  for (int i = 0; i < 250; ++i) app->undo();
  EXPECT_EQ(m().butF.size(), 5u);
  EXPECT_EQ(m().nand1, 4);
  for (int i = 0; i < 250; ++i) app->redo();
  EXPECT_EQ(m().butF.size(), 205u);
  EXPECT_EQ(m().nand1, 204);
}

// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, typed on the main window.
TEST_F(UndoTest, KeysOnTheMainWindow) {
  app->win->show();
  app->win->activateWindow();
  QApplication::setActiveWindow(app->win);
  ASSERT_TRUE(QTest::qWaitForWindowActive(app->win));
  const Snapshot empty = snap();
  not_to_lamp();
  const Snapshot full = snap();
  const size_t steps = history().undo_count();
  for (size_t i = 0; i < steps; ++i) QTest::keyClick(app->win, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(snap(), empty);
  for (size_t i = 0; i < steps; ++i)
    QTest::keyClick(app->win, i % 2 ? Qt::Key_Y : Qt::Key_Z,
                    i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(snap(), full);
}

// The item store plays a recorded change back and forth, stacking included.
TEST(CanvasChangesTest, PlayedBackAndForthGiveTheSamePicture) {
  CanvasItemStore store;
  auto picture = [&] {
    std::vector<Item> p;
    for (const CanvasItem& i : store.items())
      p.emplace_back(i.handle, i.x1, i.y1, i.x2, i.y2, i.colour, i.deletable);
    return p;
  };
  store.add(0, 0, 10, 0, "red");
  const ItemHandle band = store.add(5, 0, 5, 10, "#00ff00", true);
  store.add(0, 5, 10, 5, "blue");
  store.set_recording(true);
  const auto start = picture();
  store.add(0, 0, 10, 0, "white");  // supersedes the red one under the band
  store.remove(band);
  const ItemHandle passing = store.add(1, 1, 1, 9, "#00ff00", true);
  store.remove(passing);
  store.add(20, 0, 20, 10, "green");
  ASSERT_TRUE(store.recolour(0, 5, 10, 5, "#dc143c"));  // in place, under the green one
  ASSERT_TRUE(store.recolour(0, 5, 10, 5, "#00bfff"));
  const auto end = picture();
  const CanvasChanges c = store.take_changes();
  // The red item, the band and the blue one as it was; the passing band came and went.
  EXPECT_EQ(c.removed.size(), 3u);
  EXPECT_EQ(c.added.size(), 3u);
  store.apply(c, false);
  EXPECT_EQ(picture(), start);
  EXPECT_EQ(store.colour_at(5, 0), "#00ff00");
  store.apply(c, true);
  EXPECT_EQ(picture(), end);
  EXPECT_TRUE(store.take_changes().empty());
  // Composed with its inverse, a change is none.
  EXPECT_TRUE(then(c, inverse(c)).empty());
  // A new item on a rectangle put back supersedes it as it would have.
  store.apply(c, false);
  store.add(0, 0, 10, 0, "black");
  EXPECT_EQ(store.size(), start.size());
}

}  // namespace
}  // namespace lcs::testing
