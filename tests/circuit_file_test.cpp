// The circuit file reader and writer, text in and text out.

#include "files/circuit_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "files/circuit_limits.h"
#include "fixtures.h"

namespace lcs {
namespace {

std::string fixture(const std::string& name) { return testing::fixture_text("files/" + name); }

// Gives one identifier to every button, so two texts written with it can be compared even when the
// models hold different handles. The round-trip tests need this because the reader doesn't bring
// the original handles back.
std::string same_id(ButtonHandle) { return "b"; }

// `from` must not be empty, since an empty string is found at every position and the loop would
// not end. A pattern that isn't found leaves the text as it was, so a broken-file case with a
// mistyped pattern would read as the good example and fail its test.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text. Turning "\n" into "\r\n" would otherwise find its
  // own new "\n" again and never finish.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// The circuit of the example file: input line 1 into a NOT gate at (300, 200), whose output
// line 2 ends on a lamp at (450, 200); line 1's button at (85, 198).
CircuitModel example_model(ButtonHandle gate, ButtonHandle lamp, ButtonHandle line_button) {
  // The handles are parameters because the two directions need different ones: the writing tests
  // pass 1, 2 and 3, and the reading tests pass kPendingButton for all three.
  CircuitModel m;
  m.line = {{100, 200, 250, 200, 250, 200, 250, 200, 250, 200, 287, 200},
            {313, 200, 400, 200, 400, 200, 400, 200, 400, 200, 450, 200}};
  m.line_z = {0, 0};
  m.line_B = {{line_button, 1, 85, 198}, {}};
  m.butA = {{gate, 1, 0, 2, 300, 200}};
  // The index of the last NOT gate record, not the number of gates: one gate gives 0. Rh below
  // counts lamps the same way, while line_N is the plain number of lines.
  m.not1 = 0;
  m.butH = {{lamp, 2, 450, 200}};
  m.Rh = 0;
  m.line_N = 2;
  return m;
}

// The rows of a file from a template whose rows are joined by "|".
std::string rows(const std::string& joined) { return replace_all(joined, "|", "\n"); }

// One row for "<begin>", then ten sections of a marker and "not" each: 1 + 10 * 2 = 21 rows. There
// is no "<end>" because a file without lines stops after the "not" of its line count.
const std::string kEmpty =
    "<begin>\n<*Line_code*>\nnot\n<*butA_code*>\nnot\n<*butB_code*>\nnot\n<*butC_code*>\nnot\n"
    "<*butD_code*>\nnot\n<*butE_code*>\nnot\n<*butF_code*>\nnot\n<*butH_code*>\nnot\n"
    "<*lineB_code*>\nnot\n<*line_N*>\nnot\n";

TEST(CircuitFileTest, EmptyCircuitIsTwentyOneRowsEachEndedByLineBreak) {
  std::string text = write_circuit_file(CircuitModel{}, same_id);
  EXPECT_EQ(text, kEmpty);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
  CircuitFileReadResult r = parse_circuit_file(text);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.has_end);
  EXPECT_EQ(r.model, CircuitModel{});
}

TEST(CircuitFileTest, ExampleFileByteForByteInBothDirections) {
  const std::string file = fixture("example.txt");
  ASSERT_FALSE(file.empty());
  // Handles 1, 2 and 3 become id1, id2 and id3, the identifiers that stand in the fixture for the
  // gate, the lamp and the line button.
  auto id = [](ButtonHandle h) { return "id" + std::to_string(h); };
  EXPECT_EQ(write_circuit_file(example_model(1, 2, 3), id), file);

  CircuitFileReadResult r = parse_circuit_file(file);
  ASSERT_TRUE(r.ok) << format_file_problems("example.txt", r.problems);
  EXPECT_TRUE(r.has_end);
  // The identifiers in the file are not turned into handles. A button that is present reads as
  // kPendingButton whatever its identifier was.
  EXPECT_EQ(r.model, example_model(kPendingButton, kPendingButton, kPendingButton));
}

TEST(CircuitFileTest, RowBreakOfThePlatformAndNoneAfterEnd) {
  std::string text = write_circuit_file(example_model(1, 2, 3), same_id, "\r\n");
  // The last 8 characters are "2", the two-character break and the five of "<end>", which shows
  // that nothing follows "<end>".
  EXPECT_EQ(text.substr(text.size() - 8), "2\r\n<end>");
  // The example has 24 rows, and "<end>" has no break after it, so 23 breaks remain.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 23);
}

TEST(CircuitFileTest, BranchBeingDrawnWritesHighestLineNumber) {
  CircuitModel m = example_model(1, 2, 3);
  // While a branch is drawn, line_N holds the line being extended and line_N2 the highest number.
  // Writing line_N as it stands would put 1 in a file with two line rows, which the reader refuses
  // as a wrong line count.
  m.line_N = 1;  // extending line 1
  m.line_N2 = 2;
  m.canN = 1;
  CircuitFileReadResult r = parse_circuit_file(write_circuit_file(m, same_id));
  ASSERT_TRUE(r.ok) << format_file_problems("f", r.problems);
  EXPECT_EQ(r.model.line_N, 2);
  // The drawing state is not kept in the file: the model read back has line_N = 2 and no branch in
  // progress.
  EXPECT_EQ(r.model.line_N2, 0);
  EXPECT_EQ(r.model.canN, 0);
}

// Files that read, with what they must give.
struct GoodFile {
  const char* name;
  std::string text;
  // May be null, and then the file must read as exactly the example circuit.
  std::function<void(const CircuitFileReadResult&)> check;
};

void expect_example(const CircuitFileReadResult& r) {
  EXPECT_EQ(r.model, example_model(kPendingButton, kPendingButton, kPendingButton));
}

TEST(CircuitFileTest, GoodFilesRead) {
  const std::string example = fixture("example.txt");
  // In the case with stray rows, substr(8) drops the example's own "<begin>" and its line break, 8
  // characters, so that other rows can be put between "<begin>" and the marker of the lines. The
  // "<end>" there comes before the lines and must not stop the reading.
  const GoodFile cases[] = {
      {"gates and lamps without lines have no end",
       rows("<begin>|<*Line_code*>|not|<*butA_code*>|not|<*butB_code*>|b,0,0,0,10,20|"
            "b,0,0,0,30,40|<*butC_code*>|not|<*butD_code*>|not|<*butE_code*>|not|<*butF_code*>|"
            "not|<*butH_code*>|b,0,50,60|<*lineB_code*>|not|<*line_N*>|not|"),
       [](const CircuitFileReadResult& r) {
         EXPECT_FALSE(r.has_end);
         ASSERT_EQ(r.model.butB.size(), 2u);
         // Two OR gates, at indexes 0 and 1, so the counter is 1.
         EXPECT_EQ(r.model.or1, 1);
         EXPECT_EQ(r.model.butB[1], (GateRecord{kPendingButton, 0, 0, 0, 30, 40}));
         EXPECT_EQ(r.model.butH.at(0), (LampRecord{kPendingButton, 0, 50, 60}));
         EXPECT_EQ(r.model.Rh, 0);
         EXPECT_TRUE(r.model.line.empty());
       }},
      {"tombstones keep their numbers",
       rows("<begin>|<*Line_code*>|not|<*butA_code*>|b,0,0,0,1,2|None,0,0,0,3,4|b,0,0,0,5,6|"
            "<*butB_code*>|not|<*butC_code*>|not|<*butD_code*>|not|<*butE_code*>|not|"
            "<*butF_code*>|not|<*butH_code*>|None,0,7,8|<*lineB_code*>|not|<*line_N*>|not|"),
       [](const CircuitFileReadResult& r) {
         // The row with "None" still takes index 1, so the third gate stays at index 2 and the
         // counter points to it.
         ASSERT_EQ(r.model.butA.size(), 3u);
         EXPECT_EQ(r.model.butA[1], (GateRecord{kNoButton, 0, 0, 0, 3, 4}));
         EXPECT_EQ(r.model.not1, 2);
         EXPECT_EQ(r.model.butH.at(0), (LampRecord{kNoButton, 0, 7, 8}));
       }},
      {"an erased line is an empty row and a not row",
       rows("<begin>|<*Line_code*>||100,50,200,50|<*butA_code*>|not|<*butB_code*>|not|"
            "<*butC_code*>|not|<*butD_code*>|not|<*butE_code*>|not|<*butF_code*>|not|"
            "<*butH_code*>|not|<*lineB_code*>|not|b,2,85,48|<*line_N*>|2|<end>"),
       [](const CircuitFileReadResult& r) {
         ASSERT_EQ(r.model.line.size(), 2u);
         EXPECT_TRUE(r.model.line[0].empty());
         EXPECT_TRUE(r.model.line_B[0].empty());
         EXPECT_EQ(r.model.line_B[1], (LineButtonRecord{kPendingButton, 2, 85, 48}));
         EXPECT_EQ(r.model.line_z, (std::vector<int>{0, 0}));
         EXPECT_EQ(r.model.line_N, 2);
       }},
      {"rows before begin, between begin and the lines, and after end",
       "junk\n<*butA_code*>\n<begin>\nmore junk\n<end>\n" + example.substr(8) +
           "\nid9,9,9\n<begin>\n<*Line_code*>\n<*butA_code*>\ngarbage",
       nullptr},
      {"a repeated marker is skipped",
       replace_all(example, "<*butA_code*>\n", "<*butA_code*>\n<*butA_code*>\n"), expect_example},
      {"CR LF rows", replace_all(example, "\n", "\r\n"), expect_example},
      {"CR rows", replace_all(example, "\n", "\r"), expect_example},
      {"fields after the last one needed are ignored",
       replace_all(replace_all(example, "id1,1,0,2,300,200", "id1,1,0,2,300,200,7,x"),
                   "id2,2,450,200", "id2,2,450,200,,"),
       expect_example},
      {"negative coordinates", replace_all(example, "313,200,400,200", "-313,-200,400,-200"),
       [](const CircuitFileReadResult& r) {
         EXPECT_EQ(r.model.line[1][0], -313);
         EXPECT_EQ(r.model.line[1][1], -200);
         EXPECT_EQ(r.model.line[1][3], -200);
       }},
      {"a diagonal segment and trailing integers are kept as written",
       replace_all(example, "313,200,400,200,400,200,400,200,400,200,450,200", "313,200,450,250,9"),
       [](const CircuitFileReadResult& r) {
         // The fifth number doesn't complete a second segment, but it is neither dropped nor
         // refused.
         EXPECT_EQ(r.model.line[1], (Line{313, 200, 450, 250, 9}));
       }},
      {"the empty piece after the final line break is ignored", kEmpty + "\n",
       [](const CircuitFileReadResult& r) { EXPECT_EQ(r.model, CircuitModel{}); }},
  };
  for (const GoodFile& c : cases) {
    SCOPED_TRACE(c.name);
    CircuitFileReadResult r = parse_circuit_file(c.text);
    ASSERT_TRUE(r.ok) << format_file_problems("file", r.problems);
    EXPECT_TRUE(r.problems.empty());
    std::string err;
    EXPECT_TRUE(check_invariants(r.model, &err)) << err;
    // The null check comes first because calling an empty std::function throws.
    if (c.check)
      c.check(r);
    else
      expect_example(r);
    // What was read is written back the same way it reads.
    CircuitFileReadResult again = parse_circuit_file(write_circuit_file(r.model, same_id));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.model, r.model);
  }
}

// Files that are refused, with the row of the first problem and words of its reason.
struct BrokenFile {
  const char* name;
  std::string text;
  // Counted from 1. Row 0 stands for the file as a whole, as when no "<begin>" is found.
  int row;
  // Part of the expected message, not all of it, so the rest of the wording may change without
  // breaking the case.
  const char* reason;
};

TEST(CircuitFileTest, BrokenFilesAreRefusedWithRowAndReason) {
  const std::string ex = fixture("example.txt");
  // Cuts the example just before the row `marker`.
  auto cut_before = [&](const std::string& marker) { return ex.substr(0, ex.find(marker)); };
  // Rows of the example, for checking the numbers below: lines in 3 and 4, the NOT gate in 6, the
  // lamp in 18, line buttons in 20 and 21, the line count in 23 and "<end>" in 24. A case that
  // adds or removes a row moves everything after it: without the row "<*butA_code*>", the gate row
  // comes up to row 5 and is read as a line.
  const BrokenFile cases[] = {
      {"no begin", "hello\nworld\n", 0, "<begin>"},
      {"byte-order mark on begin", "\xEF\xBB\xBF" + ex, 0, "<begin>"},
      {"trailing blank on begin", replace_all(ex, "<begin>", "<begin> "), 0, "<begin>"},
      {"not UTF-8", replace_all(ex, "id2", "i\xC3("), 18, "UTF-8"},
      {"not UTF-8 after end", ex + "\n\xFF", 25, "UTF-8"},
      {"gate row with too few fields", replace_all(ex, "id1,1,0,2,300,200", "id1,1,0,2"), 6,
       "expected 6 fields, found 4"},
      {"coordinate that is not a whole number", replace_all(ex, ",300,200", ",3x0,200"), 6,
       "field 5 (x) is not a whole number"},
      {"coordinate beyond the canvas limit", replace_all(ex, ",300,200", ",-1000001,200"), 6,
       "beyond the canvas limit"},
      {"segment beyond the canvas limit", replace_all(ex, "287,200", "2147483647,200"), 3,
       "field 11 of line 1 is 2147483647"},
      {"number with a blank", replace_all(ex, ",300,200", ", 300,200"), 6, "not a whole number"},
      {"segment field that is not a whole number", replace_all(ex, "287,200", "287,2oo"), 3,
       "field 12 of line 1"},
      {"empty row in a gate section", replace_all(ex, "<*butB_code*>\nnot", "<*butB_code*>\n"), 8,
       "empty row"},
      {"empty row in the lamp section", replace_all(ex, "id2,2,450,200\n", "id2,2,450,200\n\n"), 19,
       "empty row"},
      {"empty row in the line button section",
       replace_all(ex, "id3,1,85,198\nnot", "id3,1,85,198\n"), 21, "empty row"},
      {"gate input beyond the line rows", replace_all(ex, "id1,1,0,2", "id1,3,0,2"), 6,
       "in1 3 names no line"},
      {"negative line number", replace_all(ex, "id1,1,0,2", "id1,-1,0,2"), 6, "in1 -1"},
      {"lamp line beyond the line rows", replace_all(ex, "id2,2,450", "id2,7,450"), 18,
       "line 7 names no line"},
      {"NOT gate with a second input", replace_all(ex, "id1,1,0,2", "id1,1,1,2"), 6, "one input"},
      {"label differs from its position", replace_all(ex, "id3,1,85,198", "id3,2,85,198"), 20,
       "labelled 2"},
      {"line count differs from the line rows", replace_all(ex, "\n2\n<end>", "\n3\n<end>"), 23,
       "line count is 3"},
      {"line count not a whole number", replace_all(ex, "\n2\n<end>", "\ntwo\n<end>"), 23,
       "not a whole number"},
      {"lines but a line count of not", replace_all(ex, "\n2\n<end>", "\nnot\n<end>"), 24,
       "line count is 0"},
      {"fewer line button rows than line rows",
       replace_all(ex, "id3,1,85,198\nnot\n", "id3,1,85,198\n"), 21, "1 rows for 2 line rows"},
      {"more line button rows than line rows",
       replace_all(ex, "id3,1,85,198\nnot\n", "id3,1,85,198\nnot\nnot\n"), 22,
       "more line button rows"},
      {"line that is the output of two gates",
       replace_all(ex, "<*butB_code*>\nnot", "<*butB_code*>\nid4,0,0,2,350,300"), 8,
       "already the output of the gate in row 6"},
      {"input line that is also a gate output",
       replace_all(ex, "<*butB_code*>\nnot", "<*butB_code*>\nid4,0,0,1,350,300"), 20,
       "also the output of the gate in row 8"},
      {"a missing marker leaves gate rows in the lines section",
       replace_all(ex, "<*butA_code*>\n", ""), 5, "not a whole number"},
      {"the marker of the lines is missing", replace_all(ex, "<*Line_code*>\n", ""), 23,
       "before the marker \"<*Line_code*>\""},
      {"a gate marker is missing", replace_all(ex, "<*butB_code*>\nnot\n", ""), 7,
       "the marker \"<*butC_code*>\" stands where \"<*butB_code*>\""},
      {"cut inside the second row", "<begin>\n<*Li", 2, "right after \"<begin>\""},
      {"cut right after begin", "<begin>\n", 1, "right after \"<begin>\""},
      {"cut before the line count row", cut_before("2\n<end>"), 22, "before its row"},
      {"cut before end", ex.substr(0, ex.size() - std::string("<end>").size()), 23,
       "before the row \"<end>\""},
      {"cut inside end", ex.substr(0, ex.size() - 2), 24, "not a whole number"},
      {"runs out in the lines section", cut_before("<*butA_code*>"), 4,
       "ends in the lines section"},
      {"runs out in the NOT gate section", cut_before("<*butB_code*>"), 6, "NOT gate section"},
      {"runs out in the lamp section", cut_before("<*lineB_code*>"), 18, "lamp section"},
      {"runs out in the line button section", cut_before("<*line_N*>"), 21, "line button section"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.name);
    CircuitFileReadResult r = parse_circuit_file(c.text);
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.problems.empty());
    // Just the first problem is compared. One fault may lead to further problems in later rows,
    // and these are left open here.
    EXPECT_EQ(r.problems[0].row, c.row) << format_file_problems("f", r.problems);
    EXPECT_NE(r.problems[0].message.find(c.reason), std::string::npos)
        << format_file_problems("f", r.problems);
    // A refused file must leave nothing half read: the model stays equal to an empty one even if
    // the fault comes in the last row.
    EXPECT_EQ(r.model, CircuitModel{});
    // has_begin is expected to be false just for the cases that look for "<begin>" at row 0.
    // Messages such as "right after "<begin>"" belong to files that do have it. The std::string
    // makes this a comparison of text, not of pointers.
    EXPECT_EQ(r.has_begin, c.row != 0 || std::string(c.reason) != "<begin>");
  }
}

// Files just past each of the reader's limits: refused at the first row beyond it, with the
// limit named, and nothing read after it.
TEST(CircuitFileTest, LimitsAreRefusedAtTheFirstRowPastThem) {
  // These two rows come before the first line row, which is therefore row 3. With one line too
  // many, the row refused is 2 + kMaxLines + 1, hence the "+ 3" in the first case.
  const std::string head = "<begin>\n<*Line_code*>\n";
  auto repeated = [](const std::string& row, size_t n) {
    std::string s;
    s.reserve(row.size() * n);
    for (size_t i = 0; i < n; ++i) s += row;
    return s;
  };
  // Starts with one segment and gets kMaxSegments more, so the row is one segment over the limit.
  // All of them are in one row, so the limit must hold within a row and not just from row to row.
  std::string long_row = "0,0,0,0";
  long_row.reserve(kMaxSegments * 8 + 8);
  for (size_t i = 1; i <= kMaxSegments; ++i) long_row += ",0,0,0,0";
  // The gate rows start at row 5, after the two of the head, "not" and the marker, so the first
  // one too many is row kMaxGates + 5. The lamps start at row 17, after the lines and six gate
  // sections, which gives kMaxLamps + 17.
  const struct {
    const char* name;
    std::string text;
    int row;
    const char* reason;
  } cases[] = {
      {"lines", head + repeated("\n", kMaxLines + 1), static_cast<int>(kMaxLines) + 3,
       "more than 100000 lines"},
      {"segments", head + long_row + "\n", 3, "more than 1000000 segments"},
      {"gates", head + "not\n<*butA_code*>\n" + repeated("None,0,0,0,1,1\n", kMaxGates + 1),
       static_cast<int>(kMaxGates) + 5, "more than 50000 gates"},
      {"lamps",
       head + "not\n<*butA_code*>\nnot\n<*butB_code*>\nnot\n<*butC_code*>\nnot\n" +
           "<*butD_code*>\nnot\n<*butE_code*>\nnot\n<*butF_code*>\nnot\n<*butH_code*>\n" +
           repeated("None,0,1,1\n", kMaxLamps + 1),
       static_cast<int>(kMaxLamps) + 17, "more than 50000 lamps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CircuitFileReadResult r = parse_circuit_file(c.text);
    EXPECT_FALSE(r.ok);
    // Exactly one problem: these files also break off in the middle, and a reader that went on
    // past the limit would report that too.
    ASSERT_EQ(r.problems.size(), 1u) << format_file_problems("f", r.problems);
    EXPECT_EQ(r.problems[0].row, c.row);
    EXPECT_NE(r.problems[0].message.find(c.reason), std::string::npos) << r.problems[0].message;
  }
  // The size: refused before any row is looked at.
  CircuitFileReadResult big = parse_circuit_file(std::string(kMaxCircuitFileBytes + 1, '\n'));
  ASSERT_EQ(big.problems.size(), 1u);
  EXPECT_EQ(big.problems[0].row, 0);
  EXPECT_NE(big.problems[0].message.find("more than the limit"), std::string::npos);
}

TEST(CircuitFileTest, ProblemsAreListedPerRowAndCapped) {
  std::string text = "<begin>\n<*Line_code*>\n";
  // Each row is a bad line row, and there must be more of them than kMaxFileProblems for the cap
  // to be reached.
  for (int i = 0; i < 300; ++i) text += "x\n";
  CircuitFileReadResult r = parse_circuit_file(text);
  // The one entry above the cap is a closing one for the file as a whole, so its row is 0.
  ASSERT_EQ(r.problems.size(), kMaxFileProblems + 1);
  EXPECT_EQ(r.problems[0].row, 3);
  EXPECT_EQ(r.problems[1].row, 4);
  EXPECT_EQ(r.problems.back().row, 0);
  // A problem with row 0 is printed without a row number.
  EXPECT_EQ(format_file_problems("work.txt", {{3, "bad"}, {0, "worse"}}),
            "work.txt:3: bad\nwork.txt: worse\n");
}

// One row may hold several problems: each bad line number of a gate row is listed, not only the
// first one.
TEST(CircuitFileTest, EveryBadLineNumberOfAGateRowIsListed) {
  const std::string ex = fixture("example.txt");
  struct Case {
    std::string from, to;
    // Neither list has an entry for in2, which is 0 in these rows: 0 means that no line is
    // connected and is not an error.
    std::vector<std::string> problems;
  } cases[] = {
      {"id1,1,0,2", "id1,7,0,9", {"in1 7 names no line", "out 9 names no line"}},
      {"id1,1,0,2", "id1,-1,0,-2", {"in1 -1 names no line", "out -2 names no line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const CircuitFileReadResult r = parse_circuit_file(replace_all(ex, c.from, c.to));
    EXPECT_FALSE(r.ok);
    std::vector<std::string> got;
    for (const auto& p : r.problems) {
      EXPECT_EQ(p.row, 6) << p.message;
      // Keeps the message up to its first semicolon. Without one, find gives npos and substr keeps
      // the whole message.
      got.push_back(p.message.substr(0, p.message.find(';')));
    }
    EXPECT_EQ(got, c.problems) << format_file_problems("f", r.problems);
  }
}

// A random circuit that keeps the model's rules: gates, lamps, tombstones, input lines with
// buttons, gate output lines, erased lines, and lines with segments in any direction.
CircuitModel random_circuit(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  CircuitModel m;
  // Handles count up from 1 and are not reused, so each button is written with an identifier of
  // its own.
  ButtonHandle next = 1;
  const int lines = pick(0, 12);
  for (int k = 1; k <= lines; ++k) {
    Line l;
    // About one line in six gets no segments and stands for an erased line. It is still added
    // below, because later lines keep their numbers.
    if (pick(0, 5) != 0) {
      int x = pick(-50, 900), y = pick(-50, 700);
      for (int s = pick(1, 5); s > 0; --s) {
        // The conditional picks a reference to nx or ny, so one coordinate changes and the segment
        // runs level or upright. The change may be 0, which gives a segment of no length. The next
        // segment starts where this one ends.
        int nx = x, ny = y;
        (pick(0, 1) ? nx : ny) += pick(-300, 300);
        l.insert(l.end(), {x, y, nx, ny});
        x = nx, y = ny;
      }
    }
    m.line.push_back(l);
    m.line_z.push_back(0);
    // About half of the lines get a button and so are input lines. The label must be k, the line's
    // own number, as the reader refuses a label that differs from its position.
    m.line_B.push_back(pick(0, 1) ? LineButtonRecord{next++, k, 85, pick(-10, 800)}
                                  : LineButtonRecord{});
  }
  m.line_N = lines;
  // Lines without a button are the ones a gate may drive. An input line that is also a gate output
  // is refused by the reader, and so is a line driven by two gates, which is why a number is
  // popped once it is used below.
  std::vector<int> free_outputs;
  for (int k = 1; k <= lines; ++k)
    if (m.line_B[k - 1].empty()) free_outputs.push_back(k);
  std::shuffle(free_outputs.begin(), free_outputs.end(), rng);
  // Includes 0, no line. With no lines at all, 0 is the one possible result.
  auto any_line = [&] { return pick(0, lines); };
  for (GateKind kind : kAllGateKinds) {
    for (int n = pick(0, 4); n > 0; --n) {
      GateRecord g{kNoButton, 0, 0, 0, pick(-20, 900), pick(-20, 700)};
      // About one gate in five stays a tombstone: no button, no lines, just its place.
      if (pick(0, 4) != 0) {
        g.button = next++;
        g.in1 = any_line();
        // in2 stays 0 for a NOT gate, which the reader would refuse with a second input.
        if (kind != GateKind::Not) g.in2 = any_line();
        if (!free_outputs.empty() && pick(0, 1)) {
          g.out = free_outputs.back();
          free_outputs.pop_back();
        }
      }
      m.gates(kind).push_back(g);
      // Moves on for tombstones too, since it gives the index of the last record and not the
      // number of live gates.
      m.counter(kind) += 1;
    }
  }
  for (int n = pick(0, 4); n > 0; --n) {
    LampRecord l{kNoButton, 0, pick(0, 900), pick(0, 700)};
    if (pick(0, 3) != 0) l = {next++, any_line(), l.x, l.y};
    m.butH.push_back(l);
    m.Rh += 1;
  }
  return m;
}

// Turns a model into what reading its file gives: each button that is present becomes
// kPendingButton, while tombstones and empty line button records stay as they are. Without this
// step the models could not be compared, as the file doesn't carry the handles.
CircuitModel pending(CircuitModel m) {
  for (GateKind k : kAllGateKinds)
    for (GateRecord& g : m.gates(k))
      if (g.button != kNoButton) g.button = kPendingButton;
  for (LampRecord& l : m.butH)
    if (l.button != kNoButton) l.button = kPendingButton;
  for (LineButtonRecord& b : m.line_B)
    if (!b.empty()) b.button = kPendingButton;
  return m;
}

TEST(CircuitFileTest, RandomCircuitsSurviveWriteReadWrite) {
  // The fixed seed gives the same circuits on every run with the same standard library, so the
  // number in the trace is enough to find a failing circuit again.
  std::mt19937 rng(20261218);
  auto id = [](ButtonHandle h) { return "button" + std::to_string(h); };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("circuit " + std::to_string(i));
    CircuitModel m = random_circuit(rng);
    std::string err;
    // Checks the generator itself: a circuit that breaks the model's rules would otherwise look
    // like a fault in the reader or the writer.
    ASSERT_TRUE(check_invariants(m, &err)) << err;
    std::string first = write_circuit_file(m, same_id);
    CircuitFileReadResult r = parse_circuit_file(write_circuit_file(m, id));
    ASSERT_TRUE(r.ok) << format_file_problems("f", r.problems);
    EXPECT_EQ(r.model, pending(m));
    // Compares the text as well as the model, with one identifier for all buttons, because the
    // model read back no longer knows which button was which.
    EXPECT_EQ(write_circuit_file(r.model, same_id), first);
  }
}

// Save and the recovery file give the text to the file piece by piece, never holding it whole.
TEST(CircuitFileTest, StreamedTextComesInBoundedPiecesAndStopsWhenRefused) {
  // 4,000 lines of 25 segments, about 2 MB of text; every 50th line button erased.
  CircuitModel m;
  for (int k = 1; k <= 4000; ++k) {
    Line l;
    // 999999 stays just inside the canvas limit of 1,000,000 and makes the rows long. The segments
    // slant, which the reader accepts.
    for (int s = 0; s < 25; ++s) l.insert(l.end(), {-k, 10 * s, 999999, -10 * s - 1});
    m.line.push_back(l);
    m.line_z.push_back(0);
    // Handles start at 11, so handle 1 belongs to the gate below and the long identifier is
    // written just once.
    m.line_B.push_back(k % 50 ? LineButtonRecord{k + 10, k, 85, k} : LineButtonRecord{});
  }
  m.line_N = 4000;
  m.butE = {{1, 1, 2, 0, 300, 200}, {kNoButton, 0, 0, 0, 310, 210}};
  m.and1 = 1;
  const std::string long_id(70000, 'x');  // longer than a piece
  const struct {
    const char* name;
    std::function<std::string(ButtonHandle)> id;
    // In the second case the bound is the identifier's own length. A piece holding it together
    // with the rest of its row would already be too long.
    size_t longest;  // no piece is longer
  } cases[] = {
      {"short identifiers", [](ButtonHandle h) { return "button" + std::to_string(h); }, 65536},
      {"an identifier longer than a piece",
       [&](ButtonHandle h) { return h == 1 ? long_id : "b" + std::to_string(h); }, long_id.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> pieces;
    ASSERT_TRUE(write_circuit_file(m, c.id, "\r\n", [&](std::string_view p) {
      // Copies the characters, because a string_view doesn't own them and the writer may use its
      // memory again for the next piece.
      pieces.emplace_back(p);
      return true;
    }));
    std::string text;
    size_t longest = 0;
    for (const std::string& p : pieces) {
      text += p;
      longest = std::max(longest, p.size());
    }
    // Shows that the text really is split. About 2 MB in pieces of up to 65536 bytes comes to some
    // thirty pieces.
    EXPECT_GT(pieces.size(), 20u);
    EXPECT_LE(longest, c.longest);
    EXPECT_EQ(text, write_circuit_file(m, c.id, "\r\n"));
    CircuitFileReadResult r = parse_circuit_file(text);
    ASSERT_TRUE(r.ok) << format_file_problems("f", r.problems);
    EXPECT_EQ(r.model, pending(m));
    // The 13 characters are two breaks of 2, the 4 of "4000" and the 5 of "<end>". The end of the
    // text must not be left behind in a last piece that is never handed over.
    EXPECT_EQ(text.substr(text.size() - 13), "\r\n4000\r\n<end>");
    const std::string gate = c.id(1) + ",1,2,0,300,200\r\n";
    // The long identifier must come out whole and in its place, with the marker before it and the
    // tombstone's "None" row right after it.
    EXPECT_NE(text.find("<*butE_code*>\r\n" + gate + "None,0,0,0,310,210\r\n"), std::string::npos);

    // A sink that refuses its third piece (a full disk) is given nothing after it.
    int calls = 0;
    // Accepts the first two pieces and refuses the third. The writer must pass the refusal on as
    // false, and a count of exactly 3 shows that it didn't call the sink again.
    EXPECT_FALSE(write_circuit_file(m, c.id, "\n", [&](std::string_view) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
  }
  // The example, streamed, is the fixture byte for byte.
  std::string example;
  ASSERT_TRUE(write_circuit_file(
      example_model(1, 2, 3), [](ButtonHandle h) { return "id" + std::to_string(h); }, "\n",
      [&](std::string_view p) {
        example += p;
        return true;
      }));
  EXPECT_EQ(example, fixture("example.txt"));
}

}  // namespace
}  // namespace lcs
