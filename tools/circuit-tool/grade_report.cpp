/*
 * Turns a list of grades into one report string, in one of four forms. grade_report picks the form
 * and calls its builder, which walks the grades in their given order and appends to a string;
 * nothing is written to a stream and no state is kept between calls. verdict_text supplies the
 * wording shared by the text and Gradescope forms, while CSV and JSON lay the fields out
 * separately. File names go through escape_for_terminal first and then, where the form quotes,
 * through csv_field or json_string, which expects text already escaped.
 */
#include "grade_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/text_file.h"

namespace lcs::tool {

namespace {

// Shortest text that reads back as the same double: what CSV and JSON carry.
std::string exact_number(double v) {
  // Large enough for any double: the shortest form takes at most 24 characters, as in
  // -2.2250738585072014e-308. to_chars ignores the locale, so the decimal separator stays a point,
  // as JSON requires.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  // to_chars writes no terminating zero, so the length has to come from `end`.
  return std::string(buf, end);
}

// For people: at most three decimals, cut rather than rounded, so that a failure never reads
// as 1.
std::string short_score(double v) {
  // 0.9996 becomes 999.6, is floored to 999 and shows as 0.999. The 1e-9 makes up for binary
  // rounding: a product that lands at 568.9999999999999 still counts as 569.
  const double cut = std::floor(v * 1000 + 1e-9) / 1000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", cut);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // The zeros go first and then a bare point: 0.500 becomes 0.5, and 0.000 becomes "0." and then
  // 0. The point also stops the loop above from eating zeros of the whole part.
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string row_text(const FailingRow& r) {
  return r.inputs + " | expected " + r.expected + ", got " + r.got;
}

// What a grader reads of one submission after its name, on one line.
std::string verdict_text(const Grade& g) {
  std::string s = verdict_name(g.verdict);
  // Without a grade there are no counts or rows to tell, so the reason takes their place.
  if (g.verdict == Verdict::NotGraded) return s + ": " + g.reason;
  // The plural follows the total, not the right ones: "0 of 1 row right", "1 of 8 rows right".
  if (g.counted)
    s += ", " + std::to_string(g.rows_right) + " of " + std::to_string(g.rows) + " row" +
         (g.rows == 1 ? "" : "s") + " right";
  if (g.verdict == Verdict::Failed) s += ", score " + short_score(g.score);
  if (!g.reason.empty()) s += " (" + g.reason + ")";
  if (!g.failing.empty()) {
    s += "; failing: ";
    for (size_t i = 0; i < g.failing.size(); ++i) s += (i ? "; " : "") + row_text(g.failing[i]);
    // g.failing may be a shortened list; more_failing is the number of failing rows left out of
    // it.
    if (g.more_failing) s += "; and " + std::to_string(g.more_failing) + " more";
  }
  return s;
}

const char* kPositionNote =
    "would pass with --order position (inputs and lamps matched top to bottom, as drawn)";

std::string text_report(const std::vector<Grade>& grades) {
  std::string out;
  for (const Grade& g : grades) {
    const std::string name = escape_for_terminal(g.file);
    out += name + ": " + verdict_text(g);
    for (const std::string& w : g.warnings) out += "; warning: " + w;
    out += "\n";
    // The note gets a line of its own that repeats the file name, so a search for the name finds
    // both lines.
    if (g.passes_by_position) out += name + ": " + kPositionNote + "\n";
  }
  return out + grade_summary(grades) + "\n";
}

std::string csv_report(const std::vector<Grade>& grades) {
  std::string out = "file,verdict,rows_right,rows,score,first_failing_row,reason\r\n";
  for (const Grade& g : grades) {
    std::string reason = g.reason;
    // Notes and warnings share the reason column, joined by "; " with no separator in front when
    // the reason was empty.
    auto add = [&](const std::string& more) { reason += (reason.empty() ? "" : "; ") + more; };
    if (g.passes_by_position) add(kPositionNote);
    for (const std::string& w : g.warnings) add("warning: " + w);
    const bool graded = g.verdict != Verdict::NotGraded;
    // An uncounted or ungraded submission leaves its fields empty rather than 0, which would read
    // as a real result. The verdict and the numbers skip csv_field, so a verdict name must hold no
    // comma, quote or line break.
    out += csv_field(escape_for_terminal(g.file)) + ',' + verdict_name(g.verdict) + ',' +
           (g.counted ? std::to_string(g.rows_right) : "") + ',' +
           (g.counted ? std::to_string(g.rows) : "") + ',' + (graded ? exact_number(g.score) : "") +
           ',' + csv_field(g.failing.empty() ? "" : row_text(g.failing.front())) + ',' +
           csv_field(reason) + "\r\n";
  }
  return out;
}

std::string json_report(const std::vector<Grade>& grades, const ReportContext& c) {
  size_t passed = 0, failed = 0, not_graded = 0;
  std::string out = "{\n  \"key\": " + json_string(escape_for_terminal(c.key)) +
                    ",\n  \"key_kind\": \"" + (c.key_is_table ? "table" : "reference") +
                    "\",\n  \"order\": \"" + (c.order == Order::Position ? "position" : "number") +
                    "\",\n  \"submissions\": [";
  for (size_t i = 0; i < grades.size(); ++i) {
    const Grade& g = grades[i];
    // A comparison adds 1 or 0, so the summary is counted in the same pass that writes the
    // entries.
    passed += g.verdict == Verdict::Passed;
    failed += g.verdict == Verdict::Failed;
    not_graded += g.verdict == Verdict::NotGraded;
    out +=
        std::string(i ? "," : "") + "\n    {\"file\": " + json_string(escape_for_terminal(g.file));
    out += ", \"verdict\": \"" + std::string(verdict_name(g.verdict)) + "\"";
    out += ", \"rows_right\": " + (g.counted ? std::to_string(g.rows_right) : "null");
    out += ", \"rows\": " + (g.counted ? std::to_string(g.rows) : "null");
    // The score is written for ungraded submissions too, unlike in CSV. It must be finite:
    // to_chars would write nan or inf, which are not JSON numbers.
    out += ", \"score\": " + exact_number(g.score);
    out += ", \"failing_rows\": [";
    // Inputs, expected and got are placed between the quotes as they are, so they must be plain
    // text such as 0110, without quotes or backslashes.
    for (size_t k = 0; k < g.failing.size(); ++k)
      out += std::string(k ? ", " : "") + "{\"inputs\": \"" + g.failing[k].inputs +
             "\", \"expected\": \"" + g.failing[k].expected + "\", \"got\": \"" + g.failing[k].got +
             "\"}";
    out += "], \"more_failing_rows\": " + std::to_string(g.more_failing);
    out += ", \"reason\": " + json_string(g.reason);
    out += ", \"warnings\": [";
    for (size_t k = 0; k < g.warnings.size(); ++k)
      out += std::string(k ? ", " : "") + json_string(g.warnings[k]);
    out += "], \"passes_by_position\": " + std::string(g.passes_by_position ? "true" : "false");
    out += "}";
  }
  // An empty list closes as [] on the same line; otherwise the bracket goes on a line of its own.
  out += std::string(grades.empty() ? "" : "\n  ") +
         "],\n  \"summary\": {\"passed\": " + std::to_string(passed) +
         ", \"failed\": " + std::to_string(failed) +
         ", \"not_graded\": " + std::to_string(not_graded) +
         ", \"total\": " + std::to_string(grades.size()) + "}\n}\n";
  return out;
}

std::string gradescope_report(const std::vector<Grade>& grades) {
  double total = 0;
  // The entries are collected apart because the total score, known after the loop, stands before
  // them in the result.
  std::string tests;
  for (size_t i = 0; i < grades.size(); ++i) {
    const Grade& g = grades[i];
    std::string output = verdict_text(g);
    for (const std::string& w : g.warnings) output += "\nwarning: " + w;
    if (g.passes_by_position) output += std::string("\n") + kPositionNote;
    // With max_score 1 for each submission, the total is a sum and not an average: scores 1, 0.5
    // and 0 give 1.5.
    total += g.score;
    tests += std::string(i ? "," : "") +
             "\n    {\"name\": " + json_string(escape_for_terminal(g.file)) +
             ", \"score\": " + exact_number(g.score) +
             ", \"max_score\": 1, \"output\": " + json_string(output) + "}";
  }
  return "{\n  \"score\": " + exact_number(total) +
         ",\n  \"output\": " + json_string(grade_summary(grades)) + ",\n  \"tests\": [" + tests +
         (grades.empty() ? "" : "\n  ") + "]\n}\n";
}

}  // namespace

// Names match exactly, in lower case; nullopt leaves the complaint about an unknown name to the
// caller.
std::optional<ReportFormat> parse_report_format(std::string_view name) {
  if (name == "text") return ReportFormat::Text;
  if (name == "csv") return ReportFormat::Csv;
  if (name == "json") return ReportFormat::Json;
  if (name == "gradescope") return ReportFormat::Gradescope;
  return std::nullopt;
}

std::string grade_summary(const std::vector<Grade>& grades) {
  size_t passed = 0, failed = 0, not_graded = 0;
  for (const Grade& g : grades) {
    passed += g.verdict == Verdict::Passed;
    failed += g.verdict == Verdict::Failed;
    not_graded += g.verdict == Verdict::NotGraded;
  }
  // The total is the size of the list, so the three counts add up to it as long as Verdict has no
  // further value.
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
         std::to_string(not_graded) + " not graded, of " + std::to_string(grades.size());
}

std::string grade_report(const std::vector<Grade>& grades, ReportFormat format,
                         const ReportContext& context) {
  // There is no default label, so a compiler can warn when a new format is not handled. Gradescope
  // leaves the switch to reach the final return, which gives every path a value. The context is
  // used by JSON alone.
  switch (format) {
    case ReportFormat::Text:
      return text_report(grades);
    case ReportFormat::Csv:
      return csv_report(grades);
    case ReportFormat::Json:
      return json_report(grades, context);
    case ReportFormat::Gradescope:
      break;
  }
  return gradescope_report(grades);
}

std::string csv_field(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    // A quote is written twice: a "b" becomes "a ""b""" with its outer quotes.
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Only the line breaks of a multi-line output get here; anything else is escaped already.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace lcs::tool
