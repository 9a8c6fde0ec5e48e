// circuit-tool grade: a class folder graded against a table, a reference circuit and a reference
// netlist in every report format (JSON and Gradescope read back with Qt's JSON parser, CSV with a
// reader of its own), matching by position on every command that pairs inputs and lamps, check's
// warnings, and the refusals.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "tool_run.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

// Built as fs::path first, because two plain string literals cannot be joined with the / operator.
const fs::path kGrade = fs::path(LCS_FIXTURES_DIR) / "grade";
const fs::path kIscas = LCS_ISCAS85_DIR;

// Gives a plain string, since the argument lists handed to tool are strings. The JSON test also
// compares the report's "key" field with this same text, so the path has to be passed on
// unchanged.
std::string key(const std::string& name) { return (kGrade / name).string(); }
std::string fixture_tool(const std::string& name) {
  return (fs::path(LCS_FIXTURES_DIR) / "tool" / name).string();
}

// A work folder with the class copied in as class/, so reports name files as class/x.txt.
struct ClassFolder {
  // Declared before the constructor body copies into it, so the folder exists by then. The tests
  // name files relative to it, as in "class/c_wrong.txt", so the object has to live until the test
  // ends.
  TempWorkDir work;
  ClassFolder() { fs::copy(kGrade / "class", work.path() / "class"); }
};

// What each submission of the class must get against any half adder key, found by hand from the
// files (see tests/fixtures/grade/README.md).
struct Expected {
  // The file text is both the name the report must print and, with the row's place in the vector,
  // the submission the checks look up.
  std::string file, verdict;
  // The -1 switches the row checks over to "absent": no row text is looked for in text format, the
  // CSV cells must be empty and the JSON values null.
  int rows_right, rows;  // -1: not counted
  // Rows right divided by rows, so 3 of 4 is 0.75. A submission that was not graded has 0 here,
  // which JSON and Gradescope must show, while CSV must leave the cell empty.
  double score;
  // Fixed width: two characters per part with the bars at offsets 2 and 5. The tests cut it with
  // substr(0, 2), substr(3, 2) and substr(6, 2), so a circuit with other input or lamp counts
  // would need a different cut.
  std::string first_failing;  // "inputs|expected|got", or empty
  // Compared with the length of failing_rows in the JSON report only. It equals rows minus
  // rows_right for the counted submissions, for example 4 - 1 = 3 for class/b_other_order.txt.
  size_t failing_listed;
  // Looked for as a part of the reason, not compared whole. An empty string is found in any text,
  // so rows that leave it empty put no demand on the reason.
  std::string reason_has;
  // True when matching inputs and lamps by position would turn the failure into a pass. In text
  // format this adds a line of its own after the submission's line.
  bool passes_by_position;
  std::string warning;
};

// The order here is the order the report must have, since the tests pair rows by index. other_side
// is the only part that depends on the key: it completes the message for the submission with three
// inputs, which describes both sides.
std::vector<Expected> expected_class(const std::string& other_side) {
  return {
      {"class/a_correct.txt", "passed", 4, 4, 1.0, "", 0, "", false, ""},
      {"class/b_other_order.txt", "failed", 1, 4, 0.25, "01|10|01", 3, "", true, ""},
      {"class/c_wrong.txt", "failed", 3, 4, 0.75, "11|01|11", 1, "", false, ""},
      {"class/d_damaged.txt", "not graded", -1, -1, 0, "", 0, "damaged: row 16: ", false, ""},
      {"class/e_three_inputs.txt", "not graded", -1, -1, 0, "", 0,
       "the circuit has 3 input lines and 2 lamps; " + other_side, false, ""},
      {"class/f_floating_input.txt", "failed", 3, 4, 0.75, "11|01|00", 1, "", false,
       "AND gate 0 at (520, 400): its upper input has no line"},
  };
}

struct KeyCase {
  std::string option, file, other_side;
};
// A table, a circuit and a netlist that all describe the half adder, so one list of expected
// results serves all three. Only the wording about the key's inputs and lamps differs.
const KeyCase kKeys[] = {
    {"--table", "half_adder.table", "the table has 2 inputs and 2 lamps"},
    {"--reference", "half_adder_key.txt", "the reference has 2 input lines and 2 lamps"},
    {"--reference", "half_adder.bench", "the reference has 2 inputs and 2 outputs"},
};

// Uses EXPECT rather than ASSERT because GoogleTest's ASSERT macros need a function returning
// void. Text that does not parse is reported in full, and the caller goes on with an empty object,
// whose fields then fail their own checks.
QJsonObject parse_json(const std::string& text) {
  QJsonParseError e;
  QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(text), &e);
  EXPECT_EQ(e.error, QJsonParseError::NoError) << e.errorString().toStdString() << "\n" << text;
  EXPECT_TRUE(d.isObject());
  return d.object();
}

// QJsonValue::toString gives an empty string for a value that is missing or is not a string, so a
// comparison with non-empty text fails cleanly in those cases.
std::string str(const QJsonValue& v) { return v.toString().toStdString(); }

// RFC 4180: rows end in CR LF, fields in double quotes may hold anything, "" is one quote.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  // Starts with one row holding one empty field, so rows.back().back() is valid from the first
  // character on.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Fetched anew for each character, because adding a field or a row may move the vectors'
    // storage and leave an older reference dangling.
    std::string& field = rows.back().back();
    if (quoted) {
      // Tested before the closing quote, otherwise a doubled quote would end the field. The quoted
      // field "a""b" yields a"b, and the extra step of i skips the second quote of the pair.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // A comma opens the next field at once, so "a," gives two fields, the second empty. The
      // empty cells of submissions that were not graded rely on this.
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      // The argument 1 builds a row with one empty field, which keeps rows.back().back() valid for
      // the next character.
      rows.emplace_back(1);
    } else {
      EXPECT_NE(c, '\n') << "a bare LF ends no CSV row";
      field += c;
    }
  }
  // A final CR LF has already opened a new row with one empty field. For "a,b\r\n" the rows are
  // {a, b} and {""}; the second is checked to be untouched and then dropped. Text that stops
  // without CR LF leaves data in it and fails here.
  EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "the last row ends in CR LF";
  rows.pop_back();
  return rows;
}

// Runs the tool twelve times, three keys by four formats, over the same six submissions. Each
// format is read back by its own block and held against the one list from expected_class, so the
// formats cannot drift apart unnoticed.
TEST(GradeTest, ClassFolderInEveryFormatAgainstEveryKind0fKey) {
  ClassFolder c;
  for (const KeyCase& k : kKeys) {
    SCOPED_TRACE(k.file);
    const std::vector<Expected> want = expected_class(k.other_side);
    // Status and standard error are checked here for each format, so the blocks below deal only
    // with the report. The status stays 2 although other submissions failed: one that could not be
    // graded outranks a failure.
    auto grade = [&](const std::string& format) {
      ToolRun r = tool({"grade", k.option, key(k.file), "--format", format, "class"});
      EXPECT_EQ(r.status, 2) << r.err;  // two submissions could not be graded
      EXPECT_EQ(r.err, "");
      return r.out;
    };

    // Text: one line per submission, the note on matching by position, the summary.
    {
      std::istringstream in(grade("text"));
      std::vector<std::string> lines;
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      // Six submissions, one note for the single submission that passes by position, and the
      // summary make eight lines. ASSERT stops the test here, since the code below indexes the
      // lines without looking at the size.
      ASSERT_EQ(lines.size(), want.size() + 2);
      // Counts lines, not submissions: the note takes a line too, so the two run apart after
      // class/b_other_order.txt.
      size_t at = 0;
      for (const Expected& e : want) {
        SCOPED_TRACE(e.file);
        const std::string& line = lines[at++];
        // rfind with start 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(line.rfind(e.file + ": " + e.verdict, 0), 0u) << line;
        if (e.rows >= 0) {
          EXPECT_NE(line.find(std::to_string(e.rows_right) + " of 4 rows right"), std::string::npos)
              << line;
        }
        if (!e.first_failing.empty()) {
          // Turns the stored form into the printed one: "11|01|11" becomes "11 | expected 01, got
          // 11".
          const std::string row = e.first_failing.substr(0, 2) + " | expected " +
                                  e.first_failing.substr(3, 2) + ", got " +
                                  e.first_failing.substr(6, 2);
          EXPECT_NE(line.find("; failing: " + row), std::string::npos) << line;
        }
        EXPECT_NE(line.find(e.reason_has), std::string::npos) << line;
        if (!e.warning.empty()) {
          EXPECT_NE(line.find("; warning: " + e.warning), std::string::npos) << line;
        }
        if (e.passes_by_position) {
          // The note has to follow its own submission directly. Reading it moves at on, so the
          // next submission is compared with the right line.
          EXPECT_EQ(lines[at++], e.file +
                                     ": would pass with --order position (inputs and lamps "
                                     "matched top to bottom, as drawn)");
        }
      }
      // After six submissions and one note at is 7, the last of the eight lines.
      EXPECT_EQ(lines[at], "1 passed, 3 failed, 2 not graded, of 6");
    }

    // CSV: a header and one row per submission.
    {
      const auto rows = parse_csv(grade("csv"));
      ASSERT_EQ(rows.size(), want.size() + 1);
      EXPECT_EQ(rows[0], (std::vector<std::string>{"file", "verdict", "rows_right", "rows", "score",
                                                   "first_failing_row", "reason"}));
      for (size_t i = 0; i < want.size(); ++i) {
        const Expected& e = want[i];
        SCOPED_TRACE(e.file);
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], e.file);
        EXPECT_EQ(row[1], e.verdict);
        EXPECT_EQ(row[2], e.rows >= 0 ? std::to_string(e.rows_right) : "");
        EXPECT_EQ(row[3], e.rows >= 0 ? std::to_string(e.rows) : "");
        if (e.verdict == "not graded") {
          // An empty cell keeps "not graded" apart from a graded submission that scored 0.
          EXPECT_EQ(row[4], "");
        } else {
          EXPECT_DOUBLE_EQ(std::stod(row[4]), e.score);
        }
        if (e.first_failing.empty()) {
          EXPECT_EQ(row[5], "");
        } else {
          EXPECT_EQ(row[5], e.first_failing.substr(0, 2) + " | expected " +
                                e.first_failing.substr(3, 2) + ", got " +
                                e.first_failing.substr(6, 2));
        }
        // The CSV row has one column for all remarks, so the reason, the warning and the position
        // note are each searched for in it.
        EXPECT_NE(row[6].find(e.reason_has), std::string::npos) << row[6];
        if (!e.warning.empty()) {
          EXPECT_NE(row[6].find(e.warning), std::string::npos) << row[6];
        }
        // Compares both ways: the note must be there for the submission that would pass and absent
        // for the others.
        EXPECT_EQ(row[6].find("would pass with --order position") != std::string::npos,
                  e.passes_by_position)
            << row[6];
      }
    }

    // JSON: the schema of the manual page, field by field.
    {
      const QJsonObject o = parse_json(grade("json"));
      EXPECT_EQ(str(o["key"]), key(k.file));
      // Both the circuit and the netlist are given with --reference, so the report calls them by
      // the same kind.
      EXPECT_EQ(str(o["key_kind"]), k.option == "--table" ? "table" : "reference");
      // No --order was given, so this also fixes matching by number as the default.
      EXPECT_EQ(str(o["order"]), "number");
      const QJsonArray subs = o["submissions"].toArray();
      ASSERT_EQ(subs.size(), static_cast<qsizetype>(want.size()));
      for (size_t i = 0; i < want.size(); ++i) {
        const Expected& e = want[i];
        SCOPED_TRACE(e.file);
        const QJsonObject s = subs[static_cast<qsizetype>(i)].toObject();
        // The ten fields are the ones read below, so a field that is added or removed fails here
        // and calls for a matching check.
        EXPECT_EQ(s.size(), 10);
        EXPECT_EQ(str(s["file"]), e.file);
        EXPECT_EQ(str(s["verdict"]), e.verdict);
        if (e.rows >= 0) {
          // The default of -1 is returned for a missing or non-numeric value, so an absent field
          // cannot pass for a real count of 0.
          EXPECT_EQ(s["rows_right"].toInt(-1), e.rows_right);
          EXPECT_EQ(s["rows"].toInt(-1), e.rows);
        } else {
          // A missing key reads as undefined, for which isNull is false, so the field must be
          // present and hold null.
          EXPECT_TRUE(s["rows_right"].isNull());
          EXPECT_TRUE(s["rows"].isNull());
        }
        EXPECT_DOUBLE_EQ(s["score"].toDouble(-1), e.score);
        const QJsonArray failing = s["failing_rows"].toArray();
        EXPECT_EQ(failing.size(), static_cast<qsizetype>(e.failing_listed));
        // The size check above does not stop the test, so the list is tested for being empty
        // before its first entry is read.
        if (!e.first_failing.empty() && !failing.isEmpty()) {
          const QJsonObject f = failing[0].toObject();
          EXPECT_EQ(str(f["inputs"]) + "|" + str(f["expected"]) + "|" + str(f["got"]),
                    e.first_failing);
        }
        // The submissions have at most three wrong rows, which all fit in the list.
        EXPECT_EQ(s["more_failing_rows"].toInt(-1), 0);
        EXPECT_NE(str(s["reason"]).find(e.reason_has), std::string::npos) << str(s["reason"]);
        const QJsonArray warnings = s["warnings"].toArray();
        ASSERT_EQ(warnings.size(), e.warning.empty() ? 0 : 1);
        if (!e.warning.empty()) {
          EXPECT_EQ(str(warnings[0]), e.warning);
        }
        // The default is the opposite of the expected value, so a missing or non-boolean field
        // fails whichever answer is wanted.
        EXPECT_EQ(s["passes_by_position"].toBool(!e.passes_by_position), e.passes_by_position);
      }
      const QJsonObject sum = o["summary"].toObject();
      EXPECT_EQ(sum["passed"].toInt(-1), 1);
      EXPECT_EQ(sum["failed"].toInt(-1), 3);
      EXPECT_EQ(sum["not_graded"].toInt(-1), 2);
      EXPECT_EQ(sum["total"].toInt(-1), 6);
    }

    // Gradescope: one test per submission, max_score 1, the total the sum of the scores.
    {
      const QJsonObject o = parse_json(grade("gradescope"));
      const QJsonArray tests = o["tests"].toArray();
      ASSERT_EQ(tests.size(), static_cast<qsizetype>(want.size()));
      double total = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        const Expected& e = want[i];
        SCOPED_TRACE(e.file);
        const QJsonObject t = tests[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(str(t["name"]), e.file);
        EXPECT_DOUBLE_EQ(t["score"].toDouble(-1), e.score);
        EXPECT_DOUBLE_EQ(t["max_score"].toDouble(-1), 1.0);
        // The output text starts with the verdict, so a submission that was not graded is still
        // told apart from a failed one, although both may score 0.
        EXPECT_EQ(str(t["output"]).rfind(e.verdict, 0), 0u) << str(t["output"]);
        EXPECT_NE(str(t["output"]).find(e.reason_has), std::string::npos);
        // Submissions that were not graded add 0, so the total is 1 + 0.25 + 0.75 + 0.75 = 2.75.
        total += e.score;
      }
      EXPECT_DOUBLE_EQ(o["score"].toDouble(-1), total);
    }
  }
}

// The cases fix the exit status: 0 when all pass, 1 when one fails, 2 when one could not be
// graded, even beside a pass. The rest checks the wording of special verdicts and where the report
// is written.
TEST(GradeTest, ExitStatusOutputFileAndStrict) {
  ClassFolder c;
  const std::string table = key("half_adder.table");
  struct Case {
    std::vector<std::string> subs;
    std::vector<std::string> extra;
    int status;
    std::string summary;
  } cases[] = {
      {{"class/a_correct.txt"}, {}, 0, "1 passed, 0 failed, 0 not graded, of 1"},
      {{"class/a_correct.txt", "class/c_wrong.txt"}, {}, 1, "1 passed, 1 failed, 0 not graded"},
      {{"class/b_other_order.txt"}, {"--order", "position"}, 0, "1 passed"},
      // A warning fails the submission under --strict, with score 0; without a warning it passes.
      {{"class/f_floating_input.txt"}, {"--strict"}, 1, "0 passed, 1 failed"},
      {{"class/a_correct.txt"}, {"--strict"}, 0, "1 passed"},
      // Every argument is accounted for: a missing file, a folder without circuit files.
      {{"class/a_correct.txt", "missing.txt"}, {}, 2, "1 passed, 0 failed, 1 not graded, of 2"},
      {{"data/symbol"}, {}, 2, "0 passed, 0 failed, 1 not graded, of 1"},
  };
  for (const Case& k : cases) {
    // Only the last submission and the first option go into the trace, which is enough to tell the
    // cases apart.
    SCOPED_TRACE(k.subs.back() + (k.extra.empty() ? "" : " " + k.extra[0]));
    std::vector<std::string> args = {"grade", "--table", table};
    args.insert(args.end(), k.extra.begin(), k.extra.end());
    args.insert(args.end(), k.subs.begin(), k.subs.end());
    ToolRun r = tool(args);
    EXPECT_EQ(r.status, k.status) << r.out << r.err;
    EXPECT_NE(r.out.find(k.summary), std::string::npos) << r.out;
  }
  // Under --strict the row count is still reported as 3 of 4, while the score drops to 0 and the
  // reason names the warning.
  ToolRun r = tool({"grade", "--table", table, "--strict", "class/f_floating_input.txt"});
  EXPECT_NE(r.out.find("failed, 3 of 4 rows right, score 0 (with --strict a warning is a failure, "
                       "and the circuit has 1 warning)"),
            std::string::npos)
      << r.out;
  r = tool({"grade", "--table", table, "missing.txt", "data/symbol"});
  EXPECT_NE(r.out.find("missing.txt: not graded: cannot read the file: "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("data/symbol: not graded: the folder holds no .txt files"),
            std::string::npos)
      << r.out;

  // --output: the report goes to the file, nothing to standard output; a file that cannot be
  // written is a failure that keeps what was there.
  r = tool({"grade", "--table", table, "--format", "csv", "--output", "grades.csv", "class"});
  // This 2 comes from the two submissions that cannot be graded, not from writing the file.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // A second run without --output supplies the wanted text, so the file must hold exactly what
  // standard output would have shown.
  EXPECT_EQ(c.work.read("grades.csv"),
            tool({"grade", "--table", table, "--format", "csv", "class"}).out);
  // A folder under the output's name makes the write fail whatever rights the test runs with,
  // which a read-only file would not do for root.
  fs::create_directory("grades.json");
  r = tool({"grade", "--table", table, "--output", "grades.json", "class/a_correct.txt"});
  // The only submission is correct, so the status can come only from the failed write.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("grades.json: "), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_directory("grades.json"));
}

TEST(GradeTest, BadKeyGradesNothing) {
  ClassFolder c;
  // A file that reads without error but yields no rows must be refused, as there would be nothing
  // to grade against.
  c.work.write("empty.table", "# nothing but a comment\n\n");
  c.work.write("bad.table", "01 | 1\n011 | 1\n");
  // The unknown gate stands on the third line, which the expected message names.
  c.work.write("bad.bench", "INPUT(a)\nOUTPUT(q)\nq = FROB(a)\n");
  struct Case {
    std::string option, file, err_has;
  } cases[] = {
      {"--table", "empty.table", "empty.table: the table has no rows"},
      {"--table", "bad.table",
       "bad.table:2: expected 2 input values and 1 lamp values (as row 1 "
       "has), got 3 and 1"},
      {"--table", "missing.table", "missing.table: cannot read the file"},
      {"--reference", "bad.bench", "bad.bench:3: unknown gate type"},
      {"--reference", (fs::path(LCS_FIXTURES_DIR) / "tool/loop.txt").string(), "has feedback"},
      {"--reference", "class/d_damaged.txt", "d_damaged.txt:16: "},
  };
  // JSON is asked for on purpose: even then standard output must stay empty, so a script gets no
  // partial document to parse.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    ToolRun r = tool({"grade", k.option, k.file, "--format", "json", "class"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(k.err_has), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be used, so nothing was graded"), std::string::npos) << r.err;
  }
  // Wrong command lines. The files t and r are not created, yet the messages are about the
  // options, so these have to be refused before a key is read.
  struct Usage {
    std::vector<std::string> args;
    std::string err_has;
  } usages[] = {
      {{"grade", "class"}, "either --table TABLE or --reference KEY"},
      {{"grade", "--table", "t", "--reference", "r", "class"}, "either --table"},
      {{"grade", "--table", "t"}, "expected at least 1 argument, got 0"},
      {{"grade", "--table", "t", "--format", "xml", "class"}, "--format is text, csv, json or"},
      {{"grade", "--table", "t", "--order", "drawn", "class"}, "--order is number or position"},
  };
  for (const Usage& u : usages) {
    ToolRun r = tool(u.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(u.err_has), std::string::npos) << r.err;
  }
}

// A file name is outside text: in every format it shows as visible characters, and the JSON stays
// valid.
TEST(GradeTest, FileNamesAreEscapedInEveryFormat) {
  TempWorkDir work;
  // Holds an escape sequence, a bell, a line feed, a byte that is not UTF-8, and a quote and comma
  // to strain the CSV quoting. A \x escape in C++ takes in all hex digits that follow, so each one
  // here is followed by a character that is not a hex digit.
  const std::string name = "class/evil\x1b]0;owned\x07\n\xff\",.txt";
  // The folder holds just this one file, so the checks below can read the first entry of the
  // report.
  fs::create_directory("class");
  fs::copy_file(kGrade / "class/c_wrong.txt", name);
  // Control characters and the stray byte become a backslash, x and two hex digits. The quote and
  // comma stay as they are, since they are printable and the CSV and JSON readers undo their own
  // quoting.
  const std::string shown = "class/evil\\x1b]0;owned\\x07\\x0a\\xff\",.txt";
  for (const char* format : {"text", "csv", "json", "gradescope"}) {
    SCOPED_TRACE(format);
    ToolRun r = tool({"grade", "--table", key("half_adder.table"), "--format", format, "class"});
    EXPECT_EQ(r.status, 1) << r.err;
    for (char ch : r.out)
      if (ch != '\n' && ch != '\r') {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative
        // and fail, although they are no control characters.
        EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
      }
    // 0xff is above 0x20 and passes the loop, so it needs a check of its own.
    EXPECT_EQ(r.out.find('\xff'), std::string::npos);
    if (std::string(format) == "text") {
      EXPECT_EQ(r.out.rfind(shown + ": failed", 0), 0u) << r.out;
    }
    if (std::string(format) == "csv") {
      // Row 0 is the header. at() throws when a row is missing, where [] would read out of bounds.
      EXPECT_EQ(parse_csv(r.out).at(1).at(0), shown);
    }
    if (std::string(format) == "json") {
      EXPECT_EQ(str(parse_json(r.out)["submissions"].toArray()[0].toObject()["file"]), shown);
    }
    if (std::string(format) == "gradescope") {
      EXPECT_EQ(str(parse_json(r.out)["tests"].toArray()[0].toObject()["name"]), shown);
    }
  }
}

// Every command: a file name with control characters and bytes that are not UTF-8 reaches the
// terminal as visible escapes, in answers and in messages alike.
TEST(GradeTest, EveryCommandEscapesTheFileNamesItEchoes) {
  TempWorkDir work;
  // The carriage return is part of the name, so a raw one in the output would show that the name
  // was echoed unescaped.
  const std::string evil = "evil\x1b[2J\r\xff";
  const std::string shown = "evil\\x1b[2J\\x0d\\xff";
  fs::copy_file(kGrade / "class/c_wrong.txt", evil + ".txt");
  fs::copy_file(kGrade / "class/d_damaged.txt", evil + "-damaged.txt");
  work.write(evil + ".table", "00 | 00\n11 | 01\n");
  work.write("empty.table", "");
  const std::string table = evil + ".table", circuit = evil + ".txt";
  struct Case {
    std::vector<std::string> args;
    std::string has;
  } cases[] = {
      {{"check", circuit}, shown + ".txt: good"},
      {{"check", evil + "-damaged.txt"}, shown + "-damaged.txt:16: "},
      {{"check", evil + "-missing.txt"}, shown + "-missing.txt: cannot read"},
      {{"test", circuit, table}, shown + ".table:2: 11 | expected 01, got 11"},
      {{"test", circuit, "empty.table"}, "empty.table: the table has no rows"},
      {{"test", fixture_tool("loop.txt"), table}, shown + ".table has 2 inputs and 2 lamps"},
      {{"equiv", circuit, key("half_adder.bench")}, "  " + shown + ".txt: "},
      {{"table", "--order", "sideways\x1b", circuit}, "not \"sideways\\x1b\""},
      {{"frobnicate\x1b"}, "unknown command 'frobnicate\\x1b'"},
      {{"export-verilog", "--module", "m\x1b", circuit}, "'m\\x1b' is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.has);
    ToolRun r = tool(c.args);
    // Some cases answer on standard output and others complain on standard error, so both are
    // searched and scanned as one text.
    const std::string both = r.out + r.err;
    EXPECT_NE(both.find(c.has), std::string::npos) << both;
    for (char ch : both) {
      // Only the line feed is let through here. These commands print no CSV, so a carriage return
      // counts as a leak.
      if (ch != '\n') {
        EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << both;
      }
    }
    EXPECT_EQ(both.find('\xff'), std::string::npos);
  }
}

// Many submissions across all cores: the report is the one a single thread gives, in the order
// of the command line, on every run.
TEST(GradeTest, ManySubmissionsComeBackInCommandLineOrder) {
  ClassFolder c;
  // All four can be graded, so the large run ends with status 1 rather than 2.
  const char* names[] = {"a_correct", "c_wrong", "f_floating_input", "b_other_order"};
  std::vector<std::string> args = {"grade", "--reference", key("half_adder.bench"), "--format",
                                   "csv"};
  std::string expected = "file,verdict,rows_right,rows,score,first_failing_row,reason\r\n";
  // Each submission is graded alone first, and its data row, cut off after the header's CR LF,
  // becomes the pattern for its copies.
  std::map<std::string, std::string> row_of;
  for (const char* n : names) {
    const std::string file = std::string("class/") + n + ".txt";
    ToolRun one = tool({"grade", "--reference", key("half_adder.bench"), "--format", "csv", file});
    row_of[n] = one.out.substr(one.out.find("\r\n") + 2);
  }
  for (int i = 0; i < 300; ++i) {
    // Later names sort before earlier ones, so the order can only come from the command line.
    const std::string file = "many/" + std::to_string(1000 - i) + ".txt";
    if (i == 0) fs::create_directory("many");
    // Steps through the names backwards: i = 0, 1, 2, 3 picks 0, 3, 2, 1. Neighbours therefore
    // have different results, and two swapped rows would show in more than the file name.
    const char* n = names[(i * 7) % 4];
    fs::copy_file(kGrade / "class" / (std::string(n) + ".txt"), file);
    args.push_back(file);
    std::string row = row_of[n];
    // Everything from the first comma on is kept and only the name in front is replaced. This
    // works because the file names hold no comma.
    expected += file + row.substr(row.find(','));
  }
  // Repeated because the order in which threads finish can differ from run to run, and a single
  // run could come out right by luck.
  for (int run = 0; run < 3; ++run) {
    ToolRun r = tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected);
  }
}

// Beyond 20 inputs a reference decides pass or fail without a score over rows; a failure shows
// the counterexample, which eval confirms.
TEST(GradeTest, WideCircuitsPassOrFailByProof) {
  TempWorkDir work;
  const std::string c880 = (kIscas / "c880.bench").string();
  // The circuit is made from the netlist that later serves as the reference, so it has to pass.
  ASSERT_EQ(tool({"import-bench", c880, "c880.txt"}).status, 0);
  std::ifstream in(c880);
  std::stringstream text;
  text << in.rdbuf();
  std::string mutant = text.str();
  const size_t nand = mutant.find("= nand(");
  ASSERT_NE(nand, std::string::npos);
  // The 7 is the length of "= nand(" and must change with the search text. Only the first such
  // gate is altered, which leaves inputs and outputs as they were.
  mutant.replace(nand, 7, "= and(");
  work.write("mutant.bench", mutant);
  ASSERT_EQ(tool({"import-bench", "mutant.bench", "mutant.txt"}).status, 0);
  ToolRun r = tool({"grade", "--reference", c880, "--format", "json", "c880.txt", "mutant.txt"});
  EXPECT_EQ(r.status, 1) << r.err;
  const QJsonArray subs = parse_json(r.out)["submissions"].toArray();
  ASSERT_EQ(subs.size(), 2);
  const QJsonObject good = subs[0].toObject(), bad = subs[1].toObject();
  EXPECT_EQ(str(good["verdict"]), "passed");
  // With 60 inputs there are 2^60 rows, too many to count, so rows is null and the score is either
  // 1 or 0.
  EXPECT_TRUE(good["rows"].isNull());
  EXPECT_DOUBLE_EQ(good["score"].toDouble(-1), 1.0);
  EXPECT_EQ(str(bad["verdict"]), "failed");
  EXPECT_TRUE(bad["rows"].isNull());
  EXPECT_DOUBLE_EQ(bad["score"].toDouble(-1), 0.0);
  const QJsonArray failing = bad["failing_rows"].toArray();
  // A single input vector that tells the circuits apart is listed, not a run of failing rows.
  ASSERT_EQ(failing.size(), 1);
  const QJsonObject f = failing[0].toObject();
  const std::string vec = str(f["inputs"]);
  EXPECT_EQ(vec.size(), 60u);
  // The vector is fed back through eval on standard input. The altered circuit must give the
  // reported "got" and, on the next line, the intact one the "expected", so the report is checked
  // against a separate command.
  EXPECT_EQ(tool({"eval", "mutant.txt"}, vec + "\n").out, str(f["got"]) + "\n");
  EXPECT_EQ(tool({"eval", "c880.txt"}, vec + "\n").out, str(f["expected"]) + "\n");
  EXPECT_NE(f["got"], f["expected"]);
}

// Against a reference a failing circuit is scored over every row: an OR where an AND of n inputs
// is wanted is right on all 0s and all 1s only, over rows of one word (6 inputs, 64 rows) and of
// several (7 inputs, 128 rows).
TEST(GradeTest, ScoreOverTheWholeTruthTableOfAReference) {
  TempWorkDir work;
  // With one input AND and OR are the same function, so that case must pass. The others lie on
  // both sides of 64 rows.
  for (int n : {1, 6, 7, 9}) {
    SCOPED_TRACE(n);
    std::string ins, all;
    for (int i = 0; i < n; ++i) {
      ins += "INPUT(i" + std::to_string(i) + ")\n";
      // Builds the gate's argument list, with the separator before each name but the first: "i0,
      // i1, i2".
      all += (i ? ", i" : "i") + std::to_string(i);
    }
    work.write("and.bench", ins + "OUTPUT(q)\nq = AND(" + all + ")\n");
    work.write("or.bench", ins + "OUTPUT(q)\nq = OR(" + all + ")\n");
    ASSERT_EQ(tool({"import-bench", "or.bench", "or.txt"}).status, 0);
    ToolRun r = tool({"grade", "--reference", "and.bench", "--format", "json", "or.txt"});
    EXPECT_EQ(r.status, n == 1 ? 0 : 1) << r.err;
    const QJsonObject s = parse_json(r.out)["submissions"].toArray()[0].toObject();
    const int rows = 1 << n, right = 2;  // all 0s and all 1s (both of them when n is 1)
    EXPECT_EQ(s["rows"].toInt(-1), rows);
    EXPECT_EQ(s["rows_right"].toInt(-1), right);
    // For 6 inputs this is 2 / 64 = 0.03125.
    EXPECT_DOUBLE_EQ(s["score"].toDouble(-1), static_cast<double>(right) / rows);
    const QJsonArray failing = s["failing_rows"].toArray();
    const int wrong = rows - right;
    // At most five failing rows are listed and the rest only counted: with 6 inputs 62 rows are
    // wrong, 5 are shown and 57 remain. With one input both numbers are 0.
    ASSERT_EQ(failing.size(), std::min(wrong, 5));
    EXPECT_EQ(s["more_failing_rows"].toInt(-1), std::max(0, wrong - 5));
    // The first failing rows in counting order: 0...01, 0...10, 0...11, ...
    for (int k = 0; k < failing.size(); ++k) {
      std::string vec(n, '0');
      // The first character is the highest bit. Row 0 is right, so the list starts at 1: with n =
      // 6, k = 0 gives 000001 and k = 2 gives 000011.
      for (int b = 0; b < n; ++b)
        if (((k + 1) >> (n - 1 - b)) & 1) vec[b] = '1';
      const QJsonObject f = failing[k].toObject();
      EXPECT_EQ(str(f["inputs"]), vec);
      // In a row that mixes 0s and 1s the AND key gives 0 and the OR circuit 1, so this holds for
      // each listed row.
      EXPECT_EQ(str(f["expected"]), "0");
      EXPECT_EQ(str(f["got"]), "1");
    }
  }
}

// The crossed circuit: by number each lamp shows its own input, as drawn each shows the other.
TEST(GradeTest, OrderPositionMatchesWhatTheStudentSees) {
  TempWorkDir work;
  const std::string crossed = key("crossed.txt");
  // Each output shows the other input, which is how the crossed circuit behaves when matched as
  // drawn. same.bench below is its behaviour by number.
  work.write("swap.bench", "INPUT(a)\nINPUT(b)\nOUTPUT(p)\nOUTPUT(q)\np = BUF(b)\nq = BUF(a)\n");
  work.write("same.bench", "INPUT(a)\nINPUT(b)\nOUTPUT(p)\nOUTPUT(q)\np = BUF(a)\nq = BUF(b)\n");
  // input goes to the tool's standard input, and out is a part of the output that must appear. The
  // swapped and straight functions agree on 00 and 11, which is why matching the wrong way gets 2
  // of 4 rows right.
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
  } cases[] = {
      {{"table", crossed},
       "",
       0,
       "# inputs (line numbers): 1 2 | lamps: 0 1\n00 | 00\n01 | 01\n10 | 10\n11 | 11\n"},
      {{"table", "--order", "position", crossed},
       "",
       0,
       "# inputs (line numbers): 2 1 | lamps: 0 1\n00 | 00\n01 | 10\n10 | 01\n11 | 11\n"},
      {{"eval", crossed}, "01\n", 0, "01\n"},
      {{"eval", "--order", "position", crossed}, "01\n10\n", 0, "10\n01\n"},
      {{"test", "--order", "position", crossed, key("crossed.table")},
       "",
       0,
       crossed + ": passed, 4 of 4 rows right\n"},
      {{"test", crossed, key("crossed.table")}, "", 1, ": failed, 2 of 4 rows right\n"},
      {{"equiv", "--order", "position", crossed, "swap.bench"}, "", 0, "equivalent"},
      {{"equiv", crossed, "same.bench"}, "", 0, "equivalent"},
      {{"equiv", crossed, "swap.bench"}, "", 1, "different"},
      {{"grade", "--order", "position", "--table", key("crossed.table"), crossed},
       "",
       0,
       "1 passed"},
      {{"grade", "--table", key("crossed.table"), crossed}, "", 1, "would pass with --order"},
      {{"grade", "--reference", "swap.bench", crossed}, "", 1, "would pass with --order"},
      // Lamps top to bottom first, then left to right.
      {{"table", "--order", "position", key("lamp_places.txt")},
       "",
       0,
       "# inputs (line numbers): 1 | lamps: 2 0 1\n0 | 000\n1 | 010\n"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ToolRun r = tool(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
  // A reference circuit is matched as drawn too: the crossed circuit against itself either way.
  EXPECT_EQ(tool({"grade", "--order", "position", "--reference", crossed, crossed}).status, 0);
}

// ---- check's warnings

TEST(GradeTest, CheckWarnsOfWhatIsDrawnButCannotWork) {
  struct Case {
    std::string file;
    // Listed in the order they must be printed, since the output is compared line by line.
    std::vector<std::string> warnings;
  } cases[] = {
      {key("class/a_correct.txt"), {}},  // erased gates (the sections' "not" rows) are no warning
      {key("class/f_floating_input.txt"),
       {"AND gate 0 at (520, 400): its upper input has no line"}},
      {key("warnings.txt"),
       {"NOT gate 0 at (600, 500): its input has no line",
        "NOT gate 0 at (600, 500): its output has no line", "lamp 2 at (700, 560) has no line",
        "input line 5 (its button at (85, 498)) reaches no gate or lamp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Both modes must print the same lines. --strict changes only the exit status, and only when
    // there is a warning.
    for (bool strict : {false, true}) {
      ToolRun r = strict ? tool({"check", "--strict", c.file}) : tool({"check", c.file});
      EXPECT_EQ(r.status, strict && !c.warnings.empty() ? 1 : 0) << r.out << r.err;
      std::istringstream in(r.out);
      std::vector<std::string> lines;
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      // One line with the verdict, then one per warning, so an unexpected extra warning fails as
      // well.
      ASSERT_EQ(lines.size(), 1 + c.warnings.size()) << r.out;
      EXPECT_EQ(lines[0].rfind(c.file + ": good: ", 0), 0u);
      for (size_t i = 0; i < c.warnings.size(); ++i)
        EXPECT_EQ(lines[1 + i], c.file + ": warning: " + c.warnings[i]);
    }
  }
}

// ---- the progress line: on a terminal only, and never in the report

TEST(GradeTest, ProgressLineOnlyOnATerminal) {
  ClassFolder c;
  const std::string table = key("half_adder.table");
  // Standard error a file: not a byte of progress.
  EXPECT_EQ(run_shell("\"$T\" grade --table '" + table + "' class > piped.txt"), 2);
  // The command above redirects only standard output, so err.txt is what run_shell caught from
  // standard error. It stays empty even with two submissions not graded, because those are told in
  // the report.
  EXPECT_EQ(c.work.read("err.txt"), "");
  // Standard error a terminal (script's pseudo-terminal), the report still in a file.
  EXPECT_EQ(run_shell("script -qec \"'$T' grade --table '" + table +
                      "' class > out.txt\" /dev/null > tty.txt"),
            2);
  // script runs the command on a pseudo-terminal and copies what appears there to its own standard
  // output, saved in tty.txt. Its -e option passes on the command's exit status, which is how the
  // 2 gets through.
  const std::string tty = c.work.read("tty.txt");
  // The line with 0 shows that progress is drawn before the first submission is done.
  EXPECT_NE(tty.find("graded 0 of 6"), std::string::npos) << tty;
  // Carriage return goes back to the start of the line and ESC [ K erases it to the end.
  EXPECT_NE(tty.find("\r\x1b[K"), std::string::npos) << tty;  // cleared at the end
  // The report must be the same byte for byte whether or not progress was shown.
  EXPECT_EQ(c.work.read("out.txt"), c.work.read("piped.txt"));
  EXPECT_NE(c.work.read("out.txt").find("1 passed, 3 failed, 2 not graded, of 6"),
            std::string::npos);
}

}  // namespace
}  // namespace lcs::testing
