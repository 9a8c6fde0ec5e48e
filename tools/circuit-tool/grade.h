#pragma once
// Grading a class: every submission (a circuit file) against one key, a truth table or a
// reference (a circuit file or a netlist), each with one verdict that a grader can read.
//
// Against a table each row is checked as `test` checks it. Against a reference the equivalence
// engine decides; a submission that differs is scored over its whole truth table when it has at
// most kMaxCountedInputs inputs, else it only passes or fails. Submissions are graded across all
// cores; the grades come back in the order of the submissions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiled_eval.h"
#include "equivalence.h"
#include "truth_table.h"

namespace lcs::tool {

// Beyond this many inputs a submission that differs from a reference is not scored row by row.
constexpr int kMaxCountedInputs = 20;
// The failing rows a grade lists; the rest are counted.
constexpr size_t kListedFailingRows = 5;

struct GradeKey {
  std::string file;
  bool is_table = false;
  TruthTable table;  // a table: its widths come from its rows
  // A reference: its function with inputs and outputs matched by number and by position (the
  // same for a netlist, whose inputs and outputs have no place).
  LogicFunction by_number, by_position;
  bool netlist = false;
  size_t inputs() const { return is_table ? table.inputs : static_cast<size_t>(by_number.inputs); }
  size_t outputs() const { return is_table ? table.lamps : by_number.outputs.size(); }
};

// Reads a truth table key: false with the problems, one "FILE:ROW: reason" line each (escaped for
// a terminal), in *why. A table without rows is refused: it would pass anything.
bool load_table_key(const std::string& file, GradeKey* key, std::string* why);
// Reads a reference as equiv reads its sides (load_function): a netlist, or a circuit file, which
// must have no feedback.
bool load_reference_key(const std::string& file, GradeKey* key, std::string* why);

enum class Verdict { Passed, Failed, NotGraded };
const char* verdict_name(Verdict v);  // "passed", "failed", "not graded"

struct FailingRow {
  std::string inputs, expected, got;  // '0' and '1'; expected may hold '-' (does not matter)
};

struct Grade {
  std::string file;  // as given or found, not escaped
  Verdict verdict = Verdict::NotGraded;
  bool counted = false;  // rows_right and rows are known
  std::uint64_t rows_right = 0, rows = 0;
  double score = 0;                 // rows_right / rows; without counted rows 1 passed, 0 failed
  std::vector<FailingRow> failing;  // the first failing rows, at most kListedFailingRows
  std::uint64_t more_failing = 0;   // failing rows beyond those listed
  std::string reason;  // why not graded, or why failed when not by its rows (--strict); escaped
  std::vector<std::string> warnings;  // what check warns of (circuit_warnings)
  bool passes_by_position = false;    // failed by number, but would pass by position
  bool undecided = false;             // not graded: the reference was not decided within --timeout
};

struct GradeOptions {
  Order order = Order::Number;
  bool strict = false;   // a submission with a warning fails, with score 0
  unsigned threads = 0;  // 0: one per core
  double timeout = 0;    // seconds one submission may take against a reference; 0: no limit
};

// A submission as the command line gives it: a file, or a folder's *.txt files sorted by name.
// A folder that holds none, or cannot be listed, stays as one entry with the reason, so that
// every argument is accounted for in the report.
struct Submission {
  std::string file;
  std::string problem;  // not empty: it cannot be graded, for this reason
};
std::vector<Submission> expand_submissions(const std::vector<std::string>& args);

Grade grade_submission(const Submission& s, const GradeKey& key, const GradeOptions& o);

// Grades them all across o.threads threads; progress(done, all) is called on the calling thread
// now and then while they run and once at the end (it may be empty).
std::vector<Grade> grade_all(const std::vector<Submission>& subs, const GradeKey& key,
                             const GradeOptions& o,
                             const std::function<void(size_t, size_t)>& progress);

// 0 all passed, 1 any failed (and every one was graded), 2 any not graded, 3 none left ungraded
// but those undecided within --timeout.
int grade_exit_status(const std::vector<Grade>& grades);

}  // namespace lcs::tool
