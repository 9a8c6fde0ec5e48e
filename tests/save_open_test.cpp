// The Save and Open commands: the questions, the dialogs, the circuit rebuilt with its buttons and
// picture, broken files refused without loss, failed saves reported.

#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <csignal>
#include <fstream>
#include <random>

#include "editor_fixture.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"
#include "fixtures.h"
#include "model_compare.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

// A circuit file among the fixtures.
std::string file_fixture(const std::string& name) { return fixture_text("files/" + name); }

QPoint centre(const CanvasButton* b) {
  return b->geometry().topLeft() + QPoint(b->width() / 2, b->height() / 2);
}

class SaveOpenTest : public EditorTest {
 protected:
  // Save with Yes to the question and `name` in the dialog; returns what the file holds.
  std::string save(const std::string& name) {
    dialogs.answer_yes();
    dialogs.answer_file((work.path() / name).string());
    app->fairu();
    return work.read(name);
  }
  // Open with Yes to the question and `name` chosen in the dialog.
  void open(const std::string& name) {
    dialogs.answer_yes();
    dialogs.answer_file((work.path() / name).string());
    app->open();
  }
  void open_text(const std::string& text) {
    work.write("in.txt", text);
    open("in.txt");
  }
  std::vector<ShownBox> boxes_after_question(Text question) {
    std::vector<ShownBox> b = dialogs.take();
    EXPECT_FALSE(b.empty());
    if (!b.empty()) {
      EXPECT_EQ(b[0], this->question(Text::Confirm, question));
      b.erase(b.begin());
    }
    return b;
  }
  // Every widget named by the model exists and is shown.
  void expect_buttons_alive() {
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : m().gates(k))
        if (g.button != kNoButton) {
          ASSERT_NE(app->button(g.button), nullptr);
          EXPECT_FALSE(app->button(g.button)->isHidden());
        }
    for (const LampRecord& l : m().butH)
      if (l.button != kNoButton) {
        ASSERT_NE(app->button(l.button), nullptr);
      }
    for (const LineButtonRecord& b : m().line_B)
      if (!b.empty()) {
        ASSERT_NE(app->button(b.button), nullptr);
      }
  }
};

TEST_F(SaveOpenTest, AnsweringNoStillLeavesTheMode) {
  struct Case {
    const char* name;
    void (set::*command)();
    Text question;
  } cases[] = {{"Save", &set::fairu, Text::SaveQuestion}, {"Open", &set::open, Text::OpenQuestion}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(app->buta);
    dialogs.answer_no();
    (app.get()->*c.command)();
    EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{question(Text::Confirm, c.question)}));
    for (Button* b : {app->but3, app->but4, app->but5, app->but6}) EXPECT_TRUE(is_idle(b));
    for (Button* b : app->palette()) {
      EXPECT_TRUE(is_idle(b));
      EXPECT_LT(b->x(), 0);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(work.path() / "work.txt"));
}

TEST_F(SaveOpenTest, DialogsAskWithTheirTitlesAndFilters) {
  place(GateKind::Or, 300, 300);
  const std::string text = save("work.txt");
  ASSERT_EQ(dialogs.save_dialog_args.size(), 1u);
  EXPECT_EQ(dialogs.save_dialog_args[0], "file dialog test|work|txt");
  ASSERT_EQ(dialogs.filters_seen.size(), 1u);
  ASSERT_EQ(dialogs.filters_seen[0].size(), 2);
  EXPECT_EQ(dialogs.filters_seen[0][0].name, "Text");
  EXPECT_EQ(dialogs.filters_seen[0][0].pattern, "*.txt");
  EXPECT_EQ(dialogs.filters_seen[0][1].name, "Markdown");
  EXPECT_EQ(dialogs.filters_seen[0][1].pattern, "*.md");
  open("work.txt");
  ASSERT_EQ(dialogs.filters_seen.size(), 2u);
  ASSERT_EQ(dialogs.filters_seen[1].size(), 1);
  EXPECT_EQ(dialogs.filters_seen[1][0].name, "Text");
  EXPECT_EQ(dialogs.filters_seen[1][0].pattern, "*.txt");
  // A name chosen with the Markdown filter gets the same text.
  EXPECT_EQ(without_ids(save("work.md")), without_ids(text));
}

TEST_F(SaveOpenTest, CancelledDialogsChangeNothing) {
  open_text(file_fixture("example.txt"));
  dialogs.take();
  const CircuitModel before = m();
  dialogs.answer_yes();
  dialogs.answer_file_cancel();
  app->fairu();
  dialogs.answer_yes();
  dialogs.answer_file_cancel();
  app->open();
  EXPECT_EQ(m(), before);
  for (const ShownBox& b : dialogs.take()) EXPECT_NE(b.kind, "error");
}

TEST_F(SaveOpenTest, ExampleFileIsRebuiltWithButtonsPictureAndBindings) {
  const std::string file = file_fixture("example.txt");
  open_text(file);
  EXPECT_EQ(boxes_after_question(Text::OpenQuestion), (std::vector<ShownBox>{{"open", "", ""}}));

  ASSERT_EQ(m().butA.size(), 1u);
  const GateRecord g = m().butA[0];
  EXPECT_EQ((std::vector<int>{g.in1, g.in2, g.out, g.x, g.y}),
            (std::vector<int>{1, 0, 2, 300, 200}));
  CanvasButton* gate = app->button(g.button);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->label(), "0");
  EXPECT_EQ(gate->background(), "#ff7f50");
  EXPECT_EQ(centre(gate), QPoint(300, 200));
  CanvasButton* lamp = app->button(m().butH.at(0).button);
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(m().butH[0].line, 2);
  EXPECT_EQ(lamp->background(), "#888888");
  EXPECT_EQ(centre(lamp), QPoint(450, 200));
  CanvasButton* line_button = app->button(m().line_B.at(0).button);
  ASSERT_NE(line_button, nullptr);
  EXPECT_EQ(line_button->label(), "1");
  EXPECT_EQ(line_button->background(), "#d3d3d3");
  EXPECT_EQ(centre(line_button), QPoint(85, 198));
  EXPECT_EQ(m().line_B[0], (LineButtonRecord{m().line_B[0].button, 1, 85, 198}));
  EXPECT_TRUE(m().line_B.at(1).empty());
  EXPECT_EQ(m().line_N, 2);
  EXPECT_EQ(m().line_z, (std::vector<int>{0, 0}));
  EXPECT_EQ(m().zikkou1, 0);
  EXPECT_EQ(m().canN, 0);
  EXPECT_EQ(colour_at(200, 200), "#00bfff");
  EXPECT_EQ(colour_at(420, 200), "#00bfff");
  std::string err;
  EXPECT_TRUE(check_invariants(m(), &err)) << err;

  // Saved again, the file is the same but for the button identifiers.
  EXPECT_EQ(without_ids(save("again.txt")), without_ids(file));

  // The line button toggles its input in run mode, and the gate answers a click in erase mode.
  app->but6->invoke();
  line_button->invoke_press();
  EXPECT_EQ(m().line_z[0], 1);
  erase_mode();
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(m().butA[0].button, kNoButton);
  EXPECT_TRUE(m().line[1].empty());
  EXPECT_EQ(m().butH[0].line, 0);
}

TEST_F(SaveOpenTest, LineButtonStaysAt198ThroughThreeCycles) {
  right_press(150, 200);
  drag_to(300, 200);
  const int lamp = place_lamp(400, 200);
  click_lamp(lamp);
  ASSERT_EQ(m().line_B.at(0).y, 198);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    save("work.txt");
    open("work.txt");
    ASSERT_EQ(m().line_B.size(), 1u);
    EXPECT_EQ(m().line_B[0].y, 198);
    EXPECT_EQ(centre(app->button(m().line_B[0].button)), QPoint(85, 198));
    EXPECT_EQ(m().butH.at(0).line, 1);
  }
}

TEST_F(SaveOpenTest, TombstonesAndErasedLinesKeepTheirNumbers) {
  place(GateKind::Not, 300, 100);
  place(GateKind::Not, 400, 300);
  place(GateKind::Not, 500, 500);
  right_press(150, 100);  // line 1 into gate 0
  drag_to(250, 100);
  click_gate(GateKind::Not, 0);
  right_press(150, 500);  // line 2 into gate 2
  drag_to(250, 500);
  click_gate(GateKind::Not, 2);
  ASSERT_EQ(m().canN, 0);
  erase_mode();
  dialogs.answer_yes();
  click_gate(GateKind::Not, 1);
  dialogs.answer_yes();
  app->can1_click(200, 100);  // erases line 1
  dialogs.take();
  const std::string first = save("work.txt");
  EXPECT_NE(first.find("<*butA_code*>\nbutton"), std::string::npos);
  EXPECT_NE(first.find("\nNone,0,0,0,400,300\n"), std::string::npos);
  EXPECT_NE(first.find("<*Line_code*>\n\n"), std::string::npos);
  EXPECT_NE(first.find("<*lineB_code*>\nnot\nbutton"), std::string::npos);

  // Opened twice, so the second Open clears a circuit that holds tombstones.
  open("work.txt");
  open("work.txt");
  for (const ShownBox& b : dialogs.take()) EXPECT_NE(b.kind, "error") << b;
  ASSERT_EQ(m().butA.size(), 3u);
  EXPECT_EQ(m().butA[1].button, kNoButton);
  EXPECT_EQ(m().not1, 2);
  EXPECT_TRUE(m().line[0].empty());
  EXPECT_TRUE(m().line_B[0].empty());
  EXPECT_EQ(m().line_B[1].label, 2);
  expect_buttons_alive();
  EXPECT_EQ(place(GateKind::Not, 600, 300), 3);
  right_press(150, 600);
  EXPECT_EQ(m().line_N, 3);
  EXPECT_EQ(app->button(m().line_B.at(2).button)->label(), "3");
}

TEST_F(SaveOpenTest, BrokenFilesAreRefusedAndTheCircuitStays) {
  const std::string ex = file_fixture("example.txt");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = ex;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // The box names the file and, on its second line, the first problem: its row, what the row
  // holds (escaped, so a damaged file cannot send control characters), and why.
  auto damaged = [](int row, const std::string& content, const std::string& why) {
    return "Row " + std::to_string(row) + " does not hold what Save writes: " + content + "\n" +
           why;
  };
  const std::string not_circuit = t(Text::NotACircuit), unreadable = t(Text::Unreadable);
  struct Case {
    const char* name;
    std::string text;  // written to in.txt; empty: open `special` instead
    std::string second_line;
    const char* special = nullptr;
  } cases[] = {
      {"no begin", "hello\n", not_circuit},
      {"byte-order mark on begin", "\xEF\xBB\xBF" + ex, not_circuit},
      {"not UTF-8", replaced("id2", "\xFF"),
       damaged(18, "\"\\xff,2,450,200\"", "the row is not valid UTF-8 text: \"\\xff,2,450,200\"")},
      {"gate row with too few fields", replaced("id1,1,0,2,300,200", "id1,1,0"),
       damaged(6, "\"id1,1,0\"", "expected 6 fields, found 3 in \"id1,1,0\"")},
      {"a terminal escape in a row", replaced("id1,1,0,2,300,200", "id1,1,0,2,\x1b[2J\t,200"),
       damaged(6, "\"id1,1,0,2,\\x1b[2J\\x09,200\"",
               "field 5 (x) is not a whole number: \"\\x1b[2J\\x09\"")},
      {"line number beyond the line rows", replaced("id2,2,", "id2,9,"),
       damaged(18, "\"id2,9,450,200\"", "line 9 names no line; the file has 2 line rows")},
      {"line count differs", replaced("\n2\n<end>", "\n5\n<end>"),
       damaged(23, "\"5\"", "the line count is 5 but the file has 2 line rows")},
      {"runs out in a gate section", ex.substr(0, ex.find("<*butD_code*>")),
       damaged(10, "\"not\"",
               "the file ends in the NOR gate section, before the marker \"<*butD_code*>\"")},
      {"no marker row for the lines", replaced("<*Line_code*>\n", ""),
       damaged(23, "\"<end>\"",
               "the file ends right after \"<begin>\", before the marker \"<*Line_code*>\"")},
      {"cut inside its second row", "<begin>\n<*Line_co",
       damaged(2, "\"<*Line_co\"",
               "the file ends right after \"<begin>\", before the marker \"<*Line_code*>\"")},
      {"not a file but a folder", "", unreadable, "folder.txt"},
      {"a FIFO, which must not block", "", unreadable, "fifo.txt"},
      {"larger than the limit", "", app->text(Text::TooLarge).arg(64).toStdString(), "large.txt"},
  };
  std::filesystem::create_directories(work.path() / "folder.txt");
  ASSERT_EQ(mkfifo((work.path() / "fifo.txt").c_str(), 0600), 0);
  {
    // Sparse: the size is refused before a byte is read.
    std::ofstream large(work.path() / "large.txt");
  }
  std::filesystem::resize_file(work.path() / "large.txt", kMaxCircuitFileBytes + 1);
  // A circuit of its own on screen, with a tombstone and an erased line.
  open_text(replaced("<*butB_code*>\nnot", "<*butB_code*>\nid5,0,0,0,600,400\nNone,0,0,0,1,2"));
  ASSERT_EQ(m().butB.size(), 2u);
  dialogs.take();
  const CircuitModel before = m();
  const size_t items = app->can1->store().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.special ? c.special : "in.txt";
    if (c.special)
      open(name);
    else
      open_text(c.text);
    const std::string first =
        app->text(Text::NotOpened)
            .arg(QString::fromStdString("\"" + (work.path() / name).string() + "\""))
            .toStdString();
    EXPECT_EQ(boxes_after_question(Text::OpenQuestion),
              (std::vector<ShownBox>{{"open", "", ""},
                                     {"error", t(Text::Error), first + "\n" + c.second_line}}));
    EXPECT_EQ(m(), before);
    expect_buttons_alive();
    EXPECT_EQ(app->can1->store().size(), items);
    EXPECT_EQ(colour_at(200, 200), "#00bfff");
  }
}

// The size limit itself: a good circuit padded after its end to exactly the limit opens, one byte
// more is refused and the circuit on screen stays.
TEST_F(SaveOpenTest, AFileOfExactlyTheSizeLimitOpensAndOneByteMoreIsRefused) {
  const std::string circuit = file_fixture("example.txt");
  ASSERT_LT(circuit.size() + 1, kMaxCircuitFileBytes);
  // Rows after "<end>" are never read.
  std::string padded = circuit + "\n";
  padded.resize(kMaxCircuitFileBytes, 'x');
  open_text(padded);
  for (const ShownBox& b : dialogs.take()) EXPECT_NE(b.kind, "error") << b;
  const CircuitModel opened = m();
  EXPECT_FALSE(opened.line.empty());

  padded.push_back('x');
  open_text(padded);
  const std::vector<ShownBox> boxes = dialogs.take();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().kind, "error");
  EXPECT_NE(boxes.back().text.find(app->text(Text::TooLarge).arg(64).toStdString()),
            std::string::npos)
      << boxes.back();
  EXPECT_EQ(m(), opened);
}

// An example opened from the examples folder is saved as the user's own circuit: the save dialog
// starts in the home folder, a name inside the examples folder is refused without writing, and
// after one good save the circuit is the user's file like any other. Another name of an example's
// file (a hard link) is that example.
TEST_F(SaveOpenTest, AnExampleIsSavedFromTheHomeFolderAndNeverOverTheExamples) {
  const std::string example = "data/examples/04-half-adder.txt";
  const std::string shipped = work.read(example);
  ASSERT_FALSE(shipped.empty());
  const std::string home_work = QDir::home().filePath("work").toStdString();
  struct Step {
    const char* what;
    std::string open;     // opened first, when not empty
    std::string save_as;  // the name chosen in the save dialog
    std::string initial;  // the name the save dialog proposes
    bool refused;
  } steps[] = {
      {"a circuit of the user's", "in.txt", "mine.txt", "work", false},
      {"an example", example, "copy.txt", home_work, false},
      {"after the example was saved", "", "copy.txt", "work", false},
      {"over the example itself", example, example, home_work, true},
      {"into the examples folder, by a path with ..", example, "data/examples/../examples/new.txt",
       home_work, true},
      // The same file under a name outside the folder: opened as the example it is.
      {"a hard link to an example", "linked.txt", "linked.txt", home_work, true},
      {"over a hard link to an example", "in.txt", "linked.txt", "work", true},
  };
  work.write("in.txt", file_fixture("example.txt"));
  std::filesystem::create_hard_link(work.path() / example, work.path() / "linked.txt");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (!s.open.empty()) {
      open(s.open);
      dialogs.take();
    }
    save(s.save_as);
    std::vector<ShownBox> expected{{"save", "file dialog test", s.initial}};
    if (s.refused) expected.push_back(error(Text::SaveFailed));
    EXPECT_EQ(boxes_after_question(Text::SaveQuestion), expected);
  }
  // Ctrl+S on the hard link, opened as an example, asks where to save instead of writing.
  open("linked.txt");
  dialogs.take();
  dialogs.answer_no();
  app->save_current();
  EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{question(Text::Confirm, Text::SaveQuestion)}));
  EXPECT_EQ(work.read(example), shipped);
  EXPECT_FALSE(std::filesystem::exists(work.path() / "data/examples/new.txt"));
  EXPECT_FALSE(work.read("copy.txt").empty());
}

// A file with a second name is written in place; a save killed between writing the new text and
// cutting the file (here circuit-tool's import, which writes as Save does) leaves new text and
// old tail under both names. Open puts the old circuit back, under both names, and shows it.
TEST_F(SaveOpenTest, OpenFinishesASaveKilledHalfwayOverAFileWithTwoNames) {
  const std::string old_text = file_fixture("example.txt");
  work.write("work.txt", old_text);
  std::filesystem::create_hard_link(work.path() / "work.txt", work.path() / "other-name.txt");
  work.write("new.bench", "INPUT(a)\nOUTPUT(q)\nq = NOT(a)\n");
  std::system(
      "strace -o /dev/null -e trace=ftruncate -e inject=ftruncate:signal=SIGKILL env "
      "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" LCS_CIRCUIT_TOOL
      "' import-bench new.bench work.txt > /dev/null 2>&1");
  const std::string killed = work.read("work.txt");
  ASSERT_NE(killed, old_text) << "the kill did not cut the save";
  ASSERT_NE(parse_circuit_file(killed).ok, true) << "the cut file reads as a circuit";
  open("work.txt");
  EXPECT_EQ(boxes_after_question(Text::OpenQuestion), (std::vector<ShownBox>{{"open", "", ""}}));
  EXPECT_EQ(work.read("work.txt"), old_text);
  EXPECT_EQ(work.read("other-name.txt"), old_text);
  EXPECT_EQ(without_ids(save("shown.txt")), without_ids(old_text));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(work.path()))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{}) << "a backup or temporary stayed";
}

TEST_F(SaveOpenTest, SaveIntoAPlaceThatCannotBeWrittenShowsTheBox) {
  open_text(file_fixture("example.txt"));
  dialogs.take();
  // The parent is a regular file, which stops root as well.
  work.write("plain", "x");
  save("plain/work.txt");
  // The box says that the save failed and, on its second line, why.
  auto expect_failed_save = [&](const std::string& why) {
    std::vector<ShownBox> b = boxes_after_question(Text::SaveQuestion);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], (ShownBox{"save", "file dialog test", "work"}));
    EXPECT_EQ(b[1].kind, "error");
    EXPECT_EQ(b[1].title, t(Text::Error));
    EXPECT_EQ(b[1].text.rfind(t(Text::SaveFailed) + "\n", 0), 0u) << b[1].text;
    EXPECT_NE(b[1].text.find(why), std::string::npos) << b[1].text;
  };
  expect_failed_save("plain");
  // An old file, and a write that fails part-way (the file size limit also binds root).
  work.write("old.txt", "old circuit");
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string after = save("old.txt");
  setrlimit(RLIMIT_FSIZE, &saved);
  expect_failed_save("old.txt");
  EXPECT_EQ(after, "old circuit");
  for (const auto& e : std::filesystem::directory_iterator(work.path()))
    EXPECT_EQ(e.path().filename().string().find(".old.txt"), std::string::npos) << e.path();
  // With room again the same save succeeds.
  EXPECT_EQ(without_ids(save("old.txt")), without_ids(file_fixture("example.txt")));
  dialogs.take();

  // A file that nobody may write is refused, even for root; so are links that lead nowhere.
  const auto quoted_path = [&](const char* name) {
    return QString::fromStdString("\"" + (work.path() / name).string() + "\"");
  };
  work.write("read-only.txt", "kept");
  std::filesystem::permissions(work.path() / "read-only.txt", std::filesystem::perms(0444));
  std::filesystem::create_symlink("loop.txt", work.path() / "loop.txt");
  std::filesystem::create_symlink("gone/work.txt", work.path() / "dangling.txt");
  const struct {
    const char* name;
    std::string why;
  } refusals[] = {
      {"read-only.txt", app->text(Text::ReadOnly).arg(quoted_path("read-only.txt")).toStdString()},
      {"loop.txt", app->text(Text::BrokenLink).arg(quoted_path("loop.txt")).toStdString()},
      {"dangling.txt", app->text(Text::BrokenLink).arg(quoted_path("dangling.txt")).toStdString()},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    save(c.name);
    expect_failed_save("\n" + c.why);
  }
  EXPECT_EQ(work.read("read-only.txt"), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(work.path() / "loop.txt"));
}

// Lines that cross each other and the input rail, for the clearing picture.
std::string crossing_circuit() {
  return "<begin>\n<*Line_code*>\n"
         "100,200,400,200,400,200,400,500\n"
         "60,300,500,300\n"
         "\n"
         "250,100,250,600,250,600,700,600\n"
         "100,450,600,450,300,450,300,250\n"
         "<*butA_code*>\nb,4,0,0,450,450\n<*butB_code*>\nnot\n<*butC_code*>\nnot\n"
         "<*butD_code*>\nnot\n<*butE_code*>\nnot\n<*butF_code*>\nnot\n<*butH_code*>\nb,1,420,500\n"
         "<*lineB_code*>\nb,1,85,198\nnot\nnot\nnot\nb,5,85,448\n<*line_N*>\n5\n<end>";
}

TEST_F(SaveOpenTest, ClearingLeavesThePictureOfErasingEveryLine) {
  const std::string text = crossing_circuit();
  CircuitFileReadResult r = parse_circuit_file(text);
  ASSERT_TRUE(r.ok) << format_file_problems("crossing", r.problems);
  std::vector<QPoint> points;
  for (const Line& l : r.model.line)
    for (const Segment& s : segments_of(l))
      for (int x = std::min(s.x1, s.x2) - 1; x <= std::max(s.x1, s.x2) + 1; ++x)
        for (int y = std::min(s.y1, s.y2) - 1; y <= std::max(s.y1, s.y2) + 1; ++y)
          points.emplace_back(x, y);
  for (int y = 0; y <= 1400; y += 7) {
    points.emplace_back(60, y);
    points.emplace_back(100, y);
  }
  auto picture = [&] {
    std::vector<std::string> p;
    for (QPoint q : points) p.push_back(colour_at(q.x(), q.y()));
    return p;
  };

  // The reference: every old line erased in turn.
  work.write("crossing.txt", text);
  work.write("empty.txt", write_circuit_file(CircuitModel{}, [](ButtonHandle) { return ""; }));
  dialogs.answer_file((work.path() / "crossing.txt").string());
  app->open_f();
  for (int k = 1; k <= static_cast<int>(m().line_z.size()); ++k) app->line_syou(k);
  const std::vector<std::string> expected = picture();

  app.reset();
  QApplication::processEvents();
  start_app();
  dialogs.answer_file((work.path() / "crossing.txt").string());
  app->open_f();
  const auto added_before = app->can1->store().added();
  dialogs.answer_file((work.path() / "empty.txt").string());
  app->open_f();
  EXPECT_EQ(picture(), expected);
  // One item per old segment and the two rails, not lines x segments.
  size_t segments = 0;
  for (const Line& l : r.model.line) segments += segments_of(l).size();
  EXPECT_EQ(app->can1->store().added() - added_before, segments + 2);
  EXPECT_EQ(m(), CircuitModel{});
  for (const ShownBox& b : dialogs.take()) EXPECT_EQ(b.kind, "open");
}

// Opening a circuit over one that shares segments with it (itself, or a revision) paints fewer
// items, but must show what opening it over a canvas cleared line by line shows.
TEST_F(SaveOpenTest, OpeningOverASharingCircuitShowsTheSameAsOverAClearedOne) {
  const std::string first = crossing_circuit();
  std::string revision = first;
  revision.replace(revision.find("60,300,500,300"), 14, "60,320,500,320,500,320,500,200");
  for (const std::string& next : {first, revision}) {
    SCOPED_TRACE(next == first ? "itself" : "a revision");
    std::vector<QPoint> points;
    for (const std::string& text : {first, next}) {
      CircuitFileReadResult r = parse_circuit_file(text);
      ASSERT_TRUE(r.ok) << format_file_problems("circuit", r.problems);
      for (const Line& l : r.model.line)
        for (const Segment& s : segments_of(l))
          for (int x = std::min(s.x1, s.x2) - 1; x <= std::max(s.x1, s.x2) + 1; ++x)
            for (int y = std::min(s.y1, s.y2) - 1; y <= std::max(s.y1, s.y2) + 1; ++y)
              points.emplace_back(x, y);
    }
    for (int y = 0; y <= 700; y += 7) points.emplace_back(60, y), points.emplace_back(100, y);
    auto picture = [&] {
      std::vector<std::string> p;
      for (QPoint q : points) p.push_back(colour_at(q.x(), q.y()));
      return p;
    };
    work.write("first.txt", first);
    work.write("next.txt", next);
    auto open = [&](const char* name) {
      dialogs.answer_file((work.path() / name).string());
      app->open_f();
    };

    app.reset();
    QApplication::processEvents();
    start_app();
    open("first.txt");
    for (int k = 1; k <= static_cast<int>(m().line_z.size()); ++k) app->line_syou(k);
    open("next.txt");
    const std::vector<std::string> expected = picture();
    const CircuitModel shown = m();

    app.reset();
    QApplication::processEvents();
    start_app();
    open("first.txt");
    open("next.txt");
    EXPECT_EQ(picture(), expected);
    EXPECT_EQ(m(), shown);
    // Undo brings the first circuit back as it was drawn.
    open("first.txt");
    const std::vector<std::string> first_picture = picture();
    app->undo();
    EXPECT_EQ(picture(), expected);
    app->redo();
    EXPECT_EQ(picture(), first_picture);
    for (const ShownBox& b : dialogs.take()) EXPECT_EQ(b.kind, "open");
  }
}

class SaveOpenRoundTrip : public SaveOpenTest {
 protected:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // A random circuit drawn with the user's gestures: gates and lamps, input lines, lines from gate
  // outputs, branches, erased gates, lamps and lines, and sometimes a line left open.
  void draw_random() {
    dialogs.default_yes = true;
    std::vector<std::pair<GateKind, int>> gates;
    std::vector<int> lamps;
    for (int n = pick(1, 8); n > 0; --n) {
      int x = 200 + 60 * pick(0, 10), y = 60 + 40 * pick(0, 14);
      if (pick(0, 3) == 0) {
        lamps.push_back(place_lamp(x, y));
      } else {
        GateKind k = kAllGateKinds[pick(0, 5)];
        gates.emplace_back(k, place(k, x, y));
      }
    }
    auto click_some_target = [&] {
      if (!lamps.empty() && pick(0, 2) == 0) {
        int l = lamps[pick(0, lamps.size() - 1)];
        if (m().butH[l].button != kNoButton) click_lamp(l);
        return;
      }
      auto [k, n] = gates[pick(0, gates.size() - 1)];
      if (m().gates(k)[n].button != kNoButton) click_gate(k, n);
    };
    for (int a = pick(2, 10); a > 0; --a) {
      switch (pick(0, 4)) {
        case 0:
        case 1:  // an input line, or a branch when the press lands on a line
          if (m().canN) break;
          right_press(150, 40 + 10 * pick(0, 60));
          if (m().canN && m().line_x) {
            drag_to(*m().line_x + 20 * pick(1, 20), *m().line_y);
            drag_to(*m().line_x, *m().line_y + 10 * pick(-10, 10));
            if (!gates.empty()) click_some_target();
          }
          break;
        case 2: {  // a line from a gate output
          if (m().canN || gates.empty()) break;
          auto [k, n] = gates[pick(0, gates.size() - 1)];
          if (m().gates(k)[n].button == kNoButton) break;
          choose(app->butg);
          click_gate(k, n);
          if (m().canN) {
            drag_to(*m().line_x + 20 * pick(1, 20), *m().line_y);
            click_some_target();
          }
          break;
        }
        case 3: {  // erase a gate or lamp
          erase_mode();
          if (!lamps.empty() && pick(0, 1)) {
            int l = lamps[pick(0, lamps.size() - 1)];
            if (m().butH[l].button != kNoButton) click_lamp(l);
          } else if (!gates.empty()) {
            auto [k, n] = gates[pick(0, gates.size() - 1)];
            if (m().gates(k)[n].button != kNoButton) click_gate(k, n);
          }
          break;
        }
        case 4:  // erase a line by clicking its first segment's middle
          for (const Line& l : m().line) {
            if (l.size() < 4 || m().canN) continue;
            erase_mode();
            app->can1_click((l[0] + l[2]) / 2, (l[1] + l[3]) / 2);
            break;
          }
          break;
      }
    }
    dialogs.default_yes = false;
    dialogs.take();
  }
  std::mt19937 rng{12345};
};

TEST_F(SaveOpenRoundTrip, RandomCircuitsDrawnByHandSaveOpenSaveTheSame) {
  work.write("empty.txt", write_circuit_file(CircuitModel{}, [](ButtonHandle) { return ""; }));
  struct {
    int lines = 0, empty_lines = 0, input_lines = 0, tombstones = 0, outputs = 0, open_lines = 0;
  } seen;
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE("circuit " + std::to_string(i));
    draw_random();
    const std::string first = save("first.txt");
    CircuitFileReadResult r = parse_circuit_file(first);
    ASSERT_TRUE(r.ok) << format_file_problems("first.txt", r.problems) << first;
    for (const Line& l : m().line) ++(l.empty() ? seen.empty_lines : seen.lines);
    for (const LineButtonRecord& b : m().line_B) seen.input_lines += !b.empty();
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : m().gates(k)) {
        seen.tombstones += g.button == kNoButton;
        seen.outputs += g.out != 0;
      }
    seen.open_lines += m().canN;
    open("first.txt");
    EXPECT_EQ(without_ids(save("second.txt")), without_ids(first));
    std::string err;
    EXPECT_TRUE(check_invariants(m(), &err)) << err;
    expect_buttons_alive();
    open("empty.txt");
    EXPECT_EQ(m(), CircuitModel{});
    for (const ShownBox& b : dialogs.take()) EXPECT_NE(b.kind, "error") << b;
  }
  // The drawings reached every kind of entry the file has to carry.
  EXPECT_GT(seen.lines, 0);
  EXPECT_GT(seen.empty_lines, 0);
  EXPECT_GT(seen.input_lines, 0);
  EXPECT_GT(seen.tombstones, 0);
  EXPECT_GT(seen.outputs, 0);
  EXPECT_GT(seen.open_lines, 0);
}

}  // namespace
}  // namespace lcs::testing
