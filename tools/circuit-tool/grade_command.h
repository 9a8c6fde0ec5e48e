#pragma once
// `circuit-tool grade`: the command around grade.h and grade_report.h.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "grade.h"
#include "grade_report.h"

namespace lcs::tool {

struct GradeCommand {
  std::optional<std::string> table, reference;  // exactly one
  std::vector<std::string> submissions;         // files and folders, at least one
  GradeOptions options;
  ReportFormat format = ReportFormat::Text;
  std::optional<std::string> output;  // --output FILE; else standard output
  bool progress = false;              // a progress line on `err` (only when it is a terminal)
};

// Grades and reports. Exit status: 0 every submission passed, 1 any failed, 2 any could not be
// graded or the key is bad (then nothing is graded and only `err` says why).
int run_grade(const GradeCommand& c, std::ostream& out, std::ostream& err);

}  // namespace lcs::tool
