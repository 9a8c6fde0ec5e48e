// Closing the main window: a changed circuit is never lost without a question; Yes saves through
// the Save path and closes only when the file was written, No closes, Cancel keeps the window.

#include <functional>

#include "editor_fixture.h"
#include "files/circuit_file.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

// Works on the fixture's real editor, with its boxes and file dialogs answered from a queue. The
// helpers therefore queue their answers before the call that uses them, and tests empty the list
// of shown boxes with dialogs.take() before the step they check.
class ClosingTest : public EditorTest {
 protected:
  // Closes the main window as the user does; true when it went.
  bool close_window() { return app->win->close(); }
  ShownBox unsaved_question() {
    return {"yes_no_cancel", t(Text::UnsavedTitle), t(Text::UnsavedQuestion)};
  }
  std::string path(const std::string& name) const { return (work.path() / name).string(); }
  // Saves through app->fairu(). The Yes is queued ahead of the file name, unlike on closing, where
  // the one Yes belongs to the unsaved question and the file dialog comes next.
  void save_as(const std::string& name) {
    dialogs.answer_yes();
    dialogs.answer_file(path(name));
    app->fairu();
  }
  void open_file(const std::string& name) {
    dialogs.answer_yes();
    dialogs.answer_file(path(name));
    app->open();
  }
  // An input line from the rail with a horizontal segment, left open.
  void draw_input_line(int y) {
    right_press(150, y);
    drag_to(400, y);
  }
};

// Each row builds a circuit, closes the window and compares the boxes shown, the window's state
// and the circuit. Rows start from restart(), so none depends on the circuit of the row before.
TEST_F(ClosingTest, AsksOnlyWhenTheCircuitChangedAndObeysTheAnswer) {
  enum Answer { kNone, kYes, kNo, kCancel };
  // With kNone a row expects no box at all, and more_boxes is not read. A null save_dialog queues
  // no answer for a file dialog.
  struct Case {
    const char* name;
    std::function<void()> before;
    Answer answer;
    std::function<void()> save_dialog;  // answers the save dialog after a Yes
    bool closes;
    std::vector<std::string> more_boxes;  // kinds shown after the question
  } cases[] = {
      {"fresh start", [] {}, kNone, nullptr, true, {}},
      {"a gate placed, No", [this] { place(GateKind::And, 400, 300); }, kNo, nullptr, true, {}},
      {"a gate placed, Cancel",
       [this] { place(GateKind::And, 400, 300); },
       kCancel,
       nullptr,
       false,
       {}},
      {"a gate placed, Yes and saved",
       [this] { place(GateKind::And, 400, 300); },
       kYes,
       [this] { dialogs.answer_file(path("closing.txt")); },
       true,
       {"save"}},
      {"Yes, the save dialog cancelled",
       [this] { place(GateKind::And, 400, 300); },
       kYes,
       [this] { dialogs.answer_file_cancel(); },
       false,
       {"save"}},
      {"Yes, the save failed",
       [this] {
         place(GateKind::And, 400, 300);
         // A plain file now has the name that the save path uses as a folder, so closing.txt
         // cannot be created below it.
         work.write("plain", "a file, not a folder");
       },
       kYes,
       [this] { dialogs.answer_file(path("plain/closing.txt")); },
       false,
       {"save", "error"}},
      {"saved after the change",
       [this] {
         place_lamp(500, 300);
         save_as("saved.txt");
       },
       kNone,
       nullptr,
       true,
       {}},
      {"changed again after saving",
       [this] {
         place_lamp(500, 300);
         save_as("saved.txt");
         place_lamp(600, 300);
       },
       kNo,
       nullptr,
       true,
       {}},
      {"a save that failed is no save",
       [this] {
         place_lamp(500, 300);
         work.write("plain", "x");
         // The failed write must not make the present circuit count as the saved one, or closing
         // would lose the lamp without a question.
         save_as("plain/saved.txt");
       },
       kNo,
       nullptr,
       true,
       {}},
      {"opened a file",
       [this] {
         // This local m hides the fixture's m() inside the lambda, so the rows build the file's
         // circuit here without touching the editor's.
         CircuitModel m;
         m.butA.push_back({kPendingButton, 0, 0, 0, 300, 300});
         m.not1 = 0;
         work.write("in.txt", write_circuit_file(m, [](ButtonHandle) { return "b"; }));
         place_lamp(500, 300);  // replaced by the file's circuit
         open_file("in.txt");
       },
       kNone,
       nullptr,
       true,
       {}},
      {"a file that could not be opened",
       [this] {
         place_lamp(500, 300);
         work.write("bad.txt", "not a circuit");
         open_file("bad.txt");
       },
       kCancel,
       nullptr,
       false,
       {}},
      {"a line started at the rail", [this] { right_press(150, 200); }, kNo, nullptr, true, {}},
      {"run mode and input toggles only",
       [this] {
         draw_input_line(200);
         save_as("line.txt");
         app->but6->invoke();
         app->button(m().line_B[0].button)->invoke_press();
         // ASSERT leaves just this lambda, not the test: after a failure the loop still goes on to
         // close the window.
         ASSERT_EQ(m().line_z[0], 1);
       },
       kNone,
       nullptr,
       true,
       {}},
      {"a branch begun but nothing drawn",
       [this] {
         draw_input_line(200);
         place(GateKind::Not, 600, 200);
         choose(app->butg);
         click_gate(GateKind::Not, 0);  // connects, closing the open line
         save_as("line.txt");
         dialogs.answer_yes();
         right_press(300, 200);  // on line 1: a branch from there
         // A nonzero line_N2 proves that the branch is open. Without this check the row could pass
         // because the press had missed the line.
         ASSERT_NE(m().line_N2, 0);
       },
       kNone,
       nullptr,
       true,
       {}},
      {"an erase answered Yes",
       [this] {
         place(GateKind::Or, 400, 300);
         save_as("gate.txt");
         erase_mode();
         dialogs.answer_yes();
         click_gate(GateKind::Or, 0);
       },
       kNo,
       nullptr,
       true,
       {}},
      {"undone back to the saved circuit",
       [this] {
         place(GateKind::Or, 400, 300);
         save_as("gate.txt");
         place(GateKind::Or, 500, 300);
         // The circuit differs from the saved one after the second gate and equals it again after
         // the undo, so it is the content that decides, not whether an edit took place.
         app->undo();
       },
       kNone,
       nullptr,
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.before();
    // Drops the boxes shown by the setup, such as those of save_as(), so that shown[0] below is
    // the closing question.
    dialogs.take();
    if (c.answer == kYes) dialogs.answer_yes();
    if (c.answer == kNo) dialogs.answer_no();
    if (c.answer == kCancel) dialogs.answer_cancel();
    // Queued after the answer to the question, in the order in which the boxes appear.
    if (c.save_dialog) c.save_dialog();
    const CircuitModel before = m();
    EXPECT_EQ(close_window(), c.closes);
    EXPECT_EQ(app->win->isVisible(), !c.closes);
    std::vector<ShownBox> shown = dialogs.take();
    if (c.answer == kNone) {
      // The streamed front() is evaluated only when the expectation fails, thus when shown has an
      // element.
      EXPECT_TRUE(shown.empty()) << shown.front();
      continue;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], unsaved_question());
    std::vector<std::string> kinds;
    // Starts at 1 to skip the question itself. For the failed save, shown holds yes_no_cancel,
    // save, error, which leaves save, error.
    for (size_t i = 1; i < shown.size(); ++i) kinds.push_back(shown[i].kind);
    EXPECT_EQ(kinds, c.more_boxes);
    // A leftover answer means that an expected dialog did not appear.
    EXPECT_TRUE(dialogs.all_answers_used());
    // Whatever the answer, the circuit on screen is untouched.
    EXPECT_EQ(m(), before);
  }
}

TEST_F(ClosingTest, YesWritesTheCircuitThatIsOnScreen) {
  draw_input_line(200);
  place(GateKind::Not, 600, 200);
  choose(app->butg);
  click_gate(GateKind::Not, 0);
  place_lamp(900, 400);
  dialogs.take();
  dialogs.answer_yes();
  dialogs.answer_file(path("closing.txt"));
  ASSERT_TRUE(close_window());
  auto text = read_whole_file(path("closing.txt"));
  ASSERT_TRUE(text);
  CircuitFileReadResult r = parse_circuit_file(*text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.model.line, m().line);
  EXPECT_EQ(r.model.butA.size(), 1u);
  // Line numbers in gate records start at 1, so in1 = 1 refers to line[0].
  EXPECT_EQ(r.model.butA[0].in1, 1);
  EXPECT_EQ(r.model.butH.size(), 1u);
}

// The question compares the circuit with a hash of the one saved, not a copy of it: whatever the
// file keeps counts, to the last number and every list's length, and nothing else does.
TEST_F(ClosingTest, TheQuestionSeesExactlyWhatTheFileKeeps) {
  // Builds one connected line and one open line, a gate of each of two kinds and a lamp, so that
  // every change in the table has something to act on. The assertions below guard the indexes it
  // uses.
  draw_input_line(200);
  place(GateKind::Not, 600, 200);
  choose(app->butg);
  click_gate(GateKind::Not, 0);
  draw_input_line(300);
  place(GateKind::Or, 700, 300);
  place_lamp(900, 400);
  save_as("saved.txt");
  ASSERT_EQ(m().line.size(), 2u);
  ASSERT_GE(m().line[0].size(), 8u);
  ASSERT_FALSE(m().line_B[1].empty());
  const struct {
    const char* name;
    std::function<void(CircuitModel&)> change;
    bool asks;
  } cases[] = {
      {"nothing", [](CircuitModel&) {}, false},
      {"a gate moved by one", [](CircuitModel& c) { c.butA[0].x += 1; }, true},
      {"a gate disconnected", [](CircuitModel& c) { c.butA[0].in1 = 0; }, true},
      {"a gate erased", [](CircuitModel& c) { c.butB[0].button = kNoButton; }, true},
      {"a lamp moved", [](CircuitModel& c) { c.butH[0].y -= 1; }, true},
      {"the last number of a line", [](CircuitModel& c) { c.line[1].back() += 1; }, true},
      {"a segment moved to the line before",
       [](CircuitModel& c) {
         c.line[0].insert(c.line[0].end(), c.line[1].begin(), c.line[1].begin() + 4);
         c.line[1].erase(c.line[1].begin(), c.line[1].begin() + 4);
       },
       true},
      {"a line button moved", [](CircuitModel& c) { c.line_B[1].y += 1; }, true},
      {"a line button removed", [](CircuitModel& c) { c.line_B[1] = {}; }, true},
      {"an erased line added",
       [](CircuitModel& c) {
         // The three lists grow together with line_N, one entry for each line, even when the line
         // has no points.
         c.line.emplace_back();
         c.line_z.push_back(0);
         c.line_B.emplace_back();
         ++c.line_N;
       },
       true},
      {"a counter", [](CircuitModel& c) { ++c.Rh; }, true},
      {"the line count", [](CircuitModel& c) { ++c.line_N; }, true},
      {"other button handles",
       [](CircuitModel& c) {
         // The handles change but still stand for a button. Setting one to kNoButton, as in the
         // erased gate above, does count.
         c.butA[0].button += 100;
         c.butH[0].button += 100;
         c.line_B[0].button += 100;
       },
       false},
      {"line values and run mode",
       [](CircuitModel& c) {
         c.line_z = {1, 1};
         c.zikkou1 = 1;
       },
       false},
      {"a line being drawn", [](CircuitModel& c) { c.line_x = 5, c.line_y = 6, c.kaku = 1; },
       false},
      {"a branch being drawn",
       [](CircuitModel& c) {
         // During a branch line_N holds the number of the line being extended and line_N2 keeps
         // the real count, here 1 and 2. The count must be stored before line_N is overwritten.
         c.line_N2 = c.line_N;
         c.line_N = 1;
       },
       false},
  };
  const CircuitModel saved = m();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Edits the model directly, past the editor's own actions, so circuit_changed() has to find
    // the difference by itself. The copy is put back after each row.
    c.change(m());
    EXPECT_EQ(app->circuit_changed(), c.asks);
    m() = saved;
  }
  EXPECT_FALSE(app->circuit_changed());
}

TEST_F(ClosingTest, AfterCancelTheNextCloseAsksAgain) {
  place(GateKind::Xor, 400, 300);
  dialogs.take();
  dialogs.answer_cancel();
  EXPECT_FALSE(close_window());
  dialogs.answer_no();
  EXPECT_TRUE(close_window());
  // Nothing was taken between the two closes, so both questions are in the list.
  EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{unsaved_question(), unsaved_question()}));
}

TEST_F(ClosingTest, LanguageFileWithoutTheEntriesAsksInEnglish) {
  auto english = read_whole_file("data/language/English.txt");
  ASSERT_TRUE(english);
  auto lines = split_lines(*english);
  std::string short_file;
  // Keeps the first 25 lines, with no newline after the last; at() throws if the file has fewer.
  for (int i = 0; i < 25; ++i) short_file += lines.at(i) + (i < 24 ? "\n" : "");
  work.write("data/language/English.txt", short_file);
  // The shortened file has to be in place before the restart for the new editor to load it.
  restart();
  place(GateKind::Xor, 400, 300);
  dialogs.take();
  dialogs.answer_no();
  EXPECT_TRUE(close_window());
  // The wording is spelled out because a comparison through t() would not fix which text is shown.
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{{"yes_no_cancel", "Unsaved changes",
                                    "The circuit has changed since it was last saved. Save it "
                                    "before closing?"}}));
}

}  // namespace
}  // namespace lcs::testing
