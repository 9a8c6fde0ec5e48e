// The recovery file: written shortly after each editing step, removed by a normal end, offered
// back by the next start when its program did not end normally, refused with the error box and
// kept aside when damaged, and a failing write told once while editing goes on.
//
// Dropping the application object without closing its window is what a killed program leaves:
// the file stays and its lock is free.

#include "app/recovery.h"

#include <sys/mount.h>

#include <QTest>
#include <fstream>
#include <limits>
#include <random>
#include <regex>

#include "app/undo.h"
#include "editor_fixture.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

class RecoveryTest : public EditorTest {
 protected:
  fs::path folder() const { return work.path() / "data" / "recovery"; }
  fs::path previous() const { return folder() / "previous.txt"; }
  RecoveryKeeper& keeper() { return *app->recovery(); }

  // The files of the folder, by name.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Lets the gathering timer run out, as the event loop does a moment after a step.
  void settle() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !keeper().pending(); }, 10000));
  }

  // Two gates, a lamp and an input line with its button: every section of the file in use.
  void draw_circuit() {
    place(GateKind::Not, 400, 300);
    place(GateKind::And, 500, 200);
    place_lamp(650, 300);
    right_press(150, 300);
    drag_to(380, 300);
  }
  // The circuit as Save writes it, without the button identifiers, which name widgets.
  std::string circuit() const {
    return std::regex_replace(app->circuit_file_text(), std::regex("button[0-9]+"), "id");
  }
  // What the recovery file holds: the circuit as Save writes it, always finished by "<end>".
  std::string expected_file() const {
    std::string text = app->circuit_file_text();
    return text.ends_with("<end>") ? text : text + "<end>";
  }
  // The program is killed and started again in the same folder.
  void kill_and_restart() {
    app.reset();
    start_app();
    ASSERT_TRUE(app->startup_ok());
  }
  ShownBox restore_question() { return question(Text::RestoreTitle, Text::RestoreQuestion); }
  ShownBox damaged_box(const fs::path& kept) {
    return {
        "error", t(Text::Error),
        app->text(Text::RecoveryDamaged).arg(QString::fromStdString(kept.string())).toStdString()};
  }
};

TEST_F(RecoveryTest, StepsAreWrittenAfterAMomentAndANormalEndRemovesTheFile) {
  // Nothing is written, and no folder made, before the first step.
  EXPECT_FALSE(fs::exists(folder()));
  place(GateKind::Not, 400, 300);
  // Off the step's path: the step has only started the timer.
  EXPECT_TRUE(keeper().pending());
  EXPECT_FALSE(fs::exists(keeper().own_file()));
  place_lamp(650, 300);
  settle();
  const std::string stem = keeper().own_file().stem().string();
  EXPECT_EQ(listing(), (std::vector<std::string>{stem + ".lock", stem + ".txt"}));
  // The circuit file format, as Save writes it, finished by its end row.
  EXPECT_EQ(read(keeper().own_file()), expected_file());

  // Undo is a step for the file too.
  app->undo();
  settle();
  EXPECT_EQ(read(keeper().own_file()), expected_file());

  // Closed after No to the save question: neither file nor lock stays.
  dialogs.answer_no();
  EXPECT_TRUE(app->win->close());
  EXPECT_EQ(listing(), std::vector<std::string>{});
  // And the next start asks nothing.
  kill_and_restart();
  EXPECT_EQ(
      dialogs.take(),
      std::vector<ShownBox>({{"yes_no_cancel", t(Text::UnsavedTitle), t(Text::UnsavedQuestion)}}));
}

// Continuous editing, a step every 100 ms for 2 s: the file keeps up while the steps go on, not
// only once they pause. Counted in steps, not in time: the steps are at least 100 ms apart and
// the circuit is copied for writing 300 ms after the first step of a burst, so the first file
// holds one of the first four steps whatever the machine's load, and more writes follow.
TEST_F(RecoveryTest, ContinuousEditingIsWrittenWhileItGoesOn) {
  std::vector<std::string> after;  // the file's text for the circuit after each step
  std::vector<size_t> written;     // the step each new text of the file holds, as seen
  for (int k = 1; k <= 20; ++k) {
    place(GateKind::Not, 120 + 50 * k, 300);
    after.push_back(expected_file());
    QTest::qWait(100);
    if (!fs::exists(keeper().own_file())) continue;
    const auto it = std::find(after.begin(), after.end(), read(keeper().own_file()));
    ASSERT_NE(it, after.end()) << "the file holds no circuit of the editing";
    const size_t step = static_cast<size_t>(it - after.begin()) + 1;
    if (written.empty() || written.back() != step) written.push_back(step);
  }
  ASSERT_FALSE(written.empty()) << "nothing was written while the steps went on";
  const std::string seen = ::testing::PrintToString(written);
  EXPECT_LE(written.front(), 4u) << seen;
  EXPECT_GE(written.size(), 2u) << "written only once in 20 steps: " << seen;
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << "an older circuit came back";
  settle();
  EXPECT_EQ(read(keeper().own_file()), after.back());
}

// The writer's thread gets the lines packed, each number as a difference: every number comes back
// as it was, the extremes of the integers, lines of any length and empty ones included, and the
// file is written again from the start when it is read twice (a file with a second name).
TEST_F(RecoveryTest, TheFileHoldsEveryNumberOfEveryLine) {
  draw_circuit();
  settle();
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  Line wide;
  std::mt19937 rng(29);
  // Longer than a piece of the writer's text.
  for (int i = 0; i < 20001; ++i)
    wide.push_back(std::uniform_int_distribution<int>(-1000000, 1000000)(rng));
  const std::vector<Line> lines = {{lo, hi, hi, lo, 0, -1, 1},
                                   {},
                                   {5},
                                   wide,
                                   {-1000000, 1000000, 1000000, -1000000},
                                   // Differences at the edges of 16 bits: -32768 and 32768 do not
                                   // fit, -32767 and 32767 do.
                                   {0, 0, -32768, 32767, -65535, 65535},
                                   {}};
  for (const Line& l : lines) {
    m().line.push_back(l);
    m().line_z.push_back(0);
    m().line_B.emplace_back();
  }
  m().line_N = static_cast<int>(m().line.size());
  m().line[0].insert(m().line[0].end(), {hi, hi, lo, lo});
  for (bool second_name : {false, true}) {
    SCOPED_TRACE(second_name ? "a file with a second name" : "a file of its own");
    if (second_name) fs::create_hard_link(keeper().own_file(), folder() / "second-name.txt");
    m().line.back().push_back(second_name ? 7 : 6);
    ++m().line_N;
    m().line.emplace_back();
    m().line_z.push_back(0);
    m().line_B.emplace_back();
    keeper().step_recorded();
    settle();
    EXPECT_EQ(read(keeper().own_file()), expected_file());
  }
  EXPECT_EQ(read(folder() / "second-name.txt"), expected_file());
}

// A circuit without lines has no "<end>" of its own; the one added comes once, after the last
// piece of the text however many there are.
TEST_F(RecoveryTest, ACircuitWithoutLinesEndsWithOneEndRow) {
  place(GateKind::Nand, 400, 300);
  settle();
  for (int i = 0; i < 4000; ++i) {
    m().butF.push_back({kNoButton, 0, 0, 0, 1000 + i, -1000 - i});
    ++m().nand1;
  }
  keeper().step_recorded();
  settle();
  const std::string text = read(keeper().own_file());
  EXPECT_GT(text.size(), 65536u);  // more than a piece
  EXPECT_EQ(text, expected_file());
  EXPECT_TRUE(text.ends_with("<*line_N*>\nnot\n<end>")) << text.substr(text.size() - 40);
}

TEST_F(RecoveryTest, NothingToRecoverLeavesNoFileAndAsksNothing) {
  place(GateKind::Or, 400, 300);
  settle();
  ASSERT_TRUE(fs::exists(keeper().own_file()));
  // Undone to the empty canvas: nothing to lose, so no file.
  app->undo();
  settle();
  EXPECT_FALSE(fs::exists(keeper().own_file()));
  // A program killed in this state leaves only its lock, naming a process that is gone; the next
  // start clears it away and asks nothing.
  work.write("data/recovery/run-2147483646-1.lock", "2147483646\nlogic-circuit-simulator\n\n");
  kill_and_restart();
  EXPECT_TRUE(dialogs.take().empty());
  EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, YesRestoresTheCircuitOfTheKilledProgramAsUnsaved) {
  draw_circuit();
  const std::string before = circuit();
  settle();
  const fs::path left = keeper().own_file();

  dialogs.answer_yes();
  kill_and_restart();
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{restore_question()});
  EXPECT_EQ(circuit(), before);
  // Its line is drawn, in the colour of a line after Open.
  EXPECT_EQ(colour_at(250, 300), kLineIdle.toStdString());
  // Taken over: the left-over file is gone and this program's own holds the circuit.
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(read(keeper().own_file()), expected_file());
  // As Open: the circuit counts as changed, and undo goes back to the empty canvas.
  EXPECT_TRUE(app->circuit_changed());
  EXPECT_FALSE(app->current_file().has_value());
  app->undo();
  EXPECT_EQ(app->model, CircuitModel{});
}

TEST_F(RecoveryTest, NoKeepsTheFileAsideAndStartsEmpty) {
  draw_circuit();
  settle();
  const std::string kept = read(keeper().own_file());
  // An older declined file is replaced: one generation.
  work.write("data/recovery/previous.txt", "older");

  dialogs.answer_no();
  kill_and_restart();
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{restore_question()});
  EXPECT_EQ(app->model, CircuitModel{});
  EXPECT_EQ(listing(), std::vector<std::string>{"previous.txt"});
  EXPECT_EQ(read(previous()), kept);
  // The question is not asked again.
  kill_and_restart();
  EXPECT_TRUE(dialogs.take().empty());
}

TEST_F(RecoveryTest, TruncatedFileIsRefusedKeptAsideAndTheProgramStartsNormally) {
  draw_circuit();
  settle();
  const std::string whole = read(keeper().own_file());
  app.reset();

  // Every row boundary, the middle of every row and the empty file; the whole file is the control.
  std::vector<size_t> cuts = {0};
  for (size_t at = 0, row = 0; (at = whole.find('\n', row)) != std::string::npos; row = at + 1) {
    cuts.push_back((row + at) / 2);
    cuts.push_back(at);
    cuts.push_back(at + 1);
  }
  cuts.push_back(whole.size() - 2);  // inside "<end>"
  cuts.push_back(whole.size());
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
    fs::remove_all(folder());
    const std::string prefix = whole.substr(0, cut);
    work.write("data/recovery/run-1-1.txt", prefix);
    if (cut == whole.size()) dialogs.answer_no();
    kill_and_restart();
    const std::vector<ShownBox> shown = dialogs.take();
    if (cut == whole.size()) {
      EXPECT_EQ(shown, std::vector<ShownBox>{restore_question()});
    } else {
      EXPECT_EQ(shown, std::vector<ShownBox>{damaged_box(previous())});
    }
    // Started normally with the empty canvas, the file kept aside byte for byte.
    EXPECT_EQ(app->model, CircuitModel{});
    EXPECT_EQ(listing(), std::vector<std::string>{"previous.txt"});
    EXPECT_EQ(read(previous()), prefix);
  }
}

TEST_F(RecoveryTest, ALiveProgramsFileIsNotTakenAndTheKilledOneIsOffered) {
  // Two programs on one folder: this one draws a circuit, the other places a lamp only.
  draw_circuit();
  settle();
  const std::string first = circuit();
  ScriptedDialogs other_dialogs;
  auto other = std::make_unique<set>(other_dialogs);
  ASSERT_TRUE(other->startup_ok());
  // The first program's file is live: not offered.
  EXPECT_TRUE(other_dialogs.take().empty());
  other->but3->invoke();
  other->buth->invoke();
  other->can1_click(600, 400);
  ASSERT_TRUE(other->recovery()->write_now());
  const std::string lamp_only =
      std::regex_replace(other->circuit_file_text(), std::regex("button[0-9]+"), "id");
  ASSERT_NE(keeper().own_file(), other->recovery()->own_file());
  EXPECT_EQ(read(keeper().own_file()), expected_file());
  const fs::path others_file = other->recovery()->own_file();
  const std::string others_text = read(others_file);

  // The first one is killed; a third is offered exactly its circuit, not the live lamp.
  dialogs.answer_yes();
  kill_and_restart();
  EXPECT_EQ(dialogs.take(), std::vector<ShownBox>{restore_question()});
  EXPECT_EQ(circuit(), first);
  EXPECT_NE(circuit(), lamp_only);
  EXPECT_EQ(read(others_file), others_text);
  other.reset();
}

TEST_F(RecoveryTest, AWriteThatCannotBeMadeIsToldOnceAndEditingGoesOn) {
  // The folder's place is taken by a file: neither the lock nor the file can be made.
  work.write("data/recovery", "not a folder");
  place(GateKind::Not, 400, 300);
  settle();
  place(GateKind::Or, 400, 400);
  settle();
  const std::vector<ShownBox> shown = dialogs.take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "error");
  EXPECT_EQ(shown[0].text.rfind(t(Text::RecoveryNotKept), 0), 0u) << shown[0].text;
  EXPECT_EQ(m().gates(GateKind::Or).size(), 1u);
  EXPECT_EQ(read(folder()), "not a folder");
}

// Needs a mount namespace of its own for a small tmpfs: ctest runs it under `unshare -r -m`.
TEST_F(RecoveryTest, DISABLED_FullDiskIsToldOnceAndEditingGoesOn) {
  fs::create_directories(folder());
  ASSERT_EQ(::mount("tmpfs", folder().c_str(), "tmpfs", 0, "size=64k"), 0)
      << "cannot mount a tmpfs: run this test in a mount namespace of its own (unshare -r -m)";
  place(GateKind::Not, 400, 300);
  settle();
  const std::string written = read(keeper().own_file());
  ASSERT_FALSE(written.empty());
  ASSERT_TRUE(dialogs.take().empty());

  // The disk fills up.
  {
    std::ofstream fill(folder() / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
  }
  for (int i = 0; i < 3; ++i) {
    place(GateKind::And, 400 + 60 * i, 400);
    settle();
  }
  const std::vector<ShownBox> shown = dialogs.take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "error");
  EXPECT_EQ(shown[0].text.rfind(t(Text::RecoveryNotKept), 0), 0u) << shown[0].text;
  EXPECT_EQ(m().gates(GateKind::And).size(), 3u);
  // The last good copy is intact.
  EXPECT_EQ(read(keeper().own_file()), written);

  // Room again: the next step is written, silently.
  fs::remove(folder() / "filler");
  place(GateKind::Xor, 700, 400);
  settle();
  EXPECT_TRUE(dialogs.take().empty());
  EXPECT_EQ(read(keeper().own_file()), expected_file());
  app.reset();
  ::umount(folder().c_str());
}

}  // namespace
}  // namespace lcs::testing
