#pragma once
// The report of `grade` in the forms a grader reads: text (one line per submission), CSV (RFC
// 4180), JSON (the schema in the manual page) and Gradescope's results.json. Every submission
// appears in every form, in the order given, and every file name and text in it is escaped so
// that it shows as visible characters only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grade.h"

namespace lcs::tool {

enum class ReportFormat { Text, Csv, Json, Gradescope };
std::optional<ReportFormat> parse_report_format(std::string_view name);

struct ReportContext {
  std::string key;  // the table or reference, as given
  bool key_is_table = true;
  Order order = Order::Number;
};

std::string grade_report(const std::vector<Grade>& grades, ReportFormat format,
                         const ReportContext& context);

// The last line of the text form: "3 passed, 2 failed, 1 not graded, of 6".
std::string grade_summary(const std::vector<Grade>& grades);

// A field of a CSV row (RFC 4180): in double quotes, doubled inside, when it holds a comma, a
// double quote, CR or LF.
std::string csv_field(std::string_view s);
// A JSON string literal of text already escaped for a terminal (valid UTF-8, no control
// characters): quotes and backslashes escaped.
std::string json_string(std::string_view s);

}  // namespace lcs::tool
