// grade: a class graded against a table or a reference, in the report a grader reads.

#include "grade_command.h"

#include <unistd.h>

#include <iostream>

#include "text/text_file.h"
#include "tool_command.h"

namespace lcs::tool {

// The extern gives this const array external linkage, which a namespace-scope const lacks by
// default, so other sources can refer to it. The text repeats values held in code: the 5 listed
// rows (kListedFailingRows), the 20 inputs (kMaxCountedInputs) and the statuses of
// grade_exit_status. Change them together.
extern const char kGradeHelp[] =
    R"(Grades every SUBMISSION against one key and gives each one verdict. A SUBMISSION is a circuit file
or a folder, which stands for its *.txt files sorted by name (other files in it are not read). The
key is a truth table (--table, written as for test, "-" for what does not matter) or a reference
(--reference): a circuit file, or an ISCAS netlist when its name ends in .bench.

Verdicts:
  passed      every row of the table is right, or the circuit is the reference's function
  failed      with the rows right of all rows, a score (rows right / rows) and the first failing
              rows (inputs, expected, got; at most 5, then "and N more")
  not graded  with the reason: a damaged file (its row and the reader's reason), other numbers of
              input lines or lamps than the key has (both counts), a circuit with feedback against
              a reference, a file that cannot be read, a folder without .txt files
Against a reference the equivalence engine decides; a circuit that differs is scored over its
whole truth table when it has at most 20 inputs, and only passes or fails beyond. A circuit that
fails when matched by number but would pass by position gets a line that says so. Warnings (as
check prints them) are reported with each circuit.

  --order number    match input lines and lamps by number, as they were created (the default)
  --order position  match them as drawn: input lines top to bottom by their button on the rail,
                    lamps top to bottom, then left to right (ties keep number order); a reference
                    circuit is matched so too
  --format FORMAT   text (one line per submission and a summary line), csv (one row each: file,
                    verdict, rows_right, rows, score, first_failing_row, reason), json (the schema
                    is in the manual page) or gradescope (Gradescope's results.json: one test per
                    submission with max_score 1, and the total score)
  --output FILE     write the report to FILE (replaced only once it is written whole)
  --strict          a circuit with a warning fails, with score 0
  --timeout SECONDS against a reference, stop proving one submission after SECONDS: it is then
                    not graded, "undecided", with how many outputs were proved equal

All submissions are graded at once across the processor's cores; the report keeps the order of the
command line. On a terminal a progress line on standard error shows how many are done.

Exit status: 0 every submission passed, 1 any failed, 2 any could not be graded or the key cannot
be used (then nothing is graded), 3 every submission graded but some undecided within --timeout.

Example:
  $ circuit-tool grade --table half-adder.table class/
  class/ada.txt: passed, 4 of 4 rows right
  class/bo.txt: failed, 1 of 4 rows right, score 0.25; failing: 01 | expected 10, got 01; 10 | expected 10, got 01; 11 | expected 01, got 10
  class/bo.txt: would pass with --order position (inputs and lamps matched top to bottom, as drawn)
  class/cy.txt: not graded: the circuit has 3 input lines and 2 lamps; the table has 2 inputs and 2 lamps
  1 passed, 1 failed, 1 not graded, of 3
)";

// Loads the key before it looks at any submission, then grades, builds the whole report as one
// string and writes it to a single place. Status 2 can come from a bad key, from an output file
// that cannot be written or from the grades themselves.
int run_grade(const GradeCommand& c, std::ostream& out, std::ostream& err) {
  GradeKey key;
  std::string why;
  // One of table and reference must be set: without a table, reference is dereferenced unchecked.
  const bool loaded =
      c.table ? load_table_key(*c.table, &key, &why) : load_reference_key(*c.reference, &key, &why);
  if (!loaded) {
    // The loaders' text already carries its line ends and escaping, so it goes out as it stands;
    // the write error further down needs both added.
    err << why << "circuit-tool grade: the " << (c.table ? "table" : "reference")
        << " cannot be used, so nothing was graded\n";
    return 2;
  }
  const std::vector<Submission> subs = expand_submissions(c.submissions);
  // Left empty, this makes grade_all use the calling thread for grading too, instead of keeping it
  // for reports.
  std::function<void(size_t, size_t)> progress;
  // grade_all calls this on the calling thread only, so writing to err needs no lock. Its last
  // call has done equal to all, which is what clears the line before the report appears.
  if (c.progress)
    progress = [&err](size_t done, size_t all) {
      // One line, drawn over itself, and cleared at the end so the report starts clean.
      if (done < all)
        err << "\rgraded " << done << " of " << all << std::flush;
      else
        err << "\r\033[K" << std::flush;
    };
  const std::vector<Grade> grades = grade_all(subs, key, c.options, progress);
  const std::string report =
      grade_report(grades, c.format, {key.file, key.is_table, c.options.order});
  if (c.output) {
    // A failed write returns 2 even if every submission passed, and the report is not printed to
    // out instead.
    if (!write_file_atomically(*c.output, report, &why)) {
      err << escape_for_terminal(*c.output) << ": " << escape_for_terminal(why) << '\n';
      return 2;
    }
  } else {
    out << report;
  }
  return grade_exit_status(grades);
}

// Turns the parsed options into a GradeCommand and hands it to run_grade. Options that are absent
// keep the struct's defaults: text format, no strictness, no time limit. Usage errors return
// before any file is read.
int grade_command(const Args& a, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  GradeCommand c;
  const bool table = a.options.count("--table") > 0;
  // Equal means both options were given or neither was, and both cases are refused. This is what
  // upholds the exactly-one rule that run_grade depends on.
  if (table == (a.options.count("--reference") > 0)) {
    err << "circuit-tool grade: give the key as either --table TABLE or --reference KEY\n";
    return kUsage;
  }
  if (table)
    c.table = a.options.at("--table");
  else
    c.reference = a.options.at("--reference");
  if (!order_option("grade", a, &c.options.order, err)) return kUsage;
  if (auto it = a.options.find("--format"); it != a.options.end()) {
    // An unknown format stops the command here, before time is spent on grading.
    std::optional<ReportFormat> f = parse_report_format(it->second);
    if (!f) {
      err << "circuit-tool grade: --format is text, csv, json or gradescope, not "
          << quote_for_message(it->second) << '\n';
      return kUsage;
    }
    c.format = *f;
  }
  if (auto it = a.options.find("--output"); it != a.options.end()) c.output = it->second;
  c.options.strict = a.options.count("--strict") > 0;
  if (auto it = a.options.find("--timeout"); it != a.options.end()) {
    // In GradeOptions a timeout of 0 means no limit, so that is asked for by leaving the option
    // out, not by giving 0.
    const std::optional<double> seconds = parse_seconds(it->second);
    if (!seconds) {
      err << "circuit-tool grade: --timeout needs a number of seconds greater than 0, got '"
          << escape_for_terminal(it->second) << "'\n";
      return kUsage;
    }
    c.options.timeout = *seconds;
  }
  // Folders stay unexpanded here; run_grade lists them after the key has loaded, so a bad key
  // means no folder is opened.
  c.submissions = a.positional;
  // Progress is for a person watching: only on the process's own standard error, a terminal.
  c.progress = &err == &std::cerr && ::isatty(STDERR_FILENO);
  return run_grade(c, out, err);
}

}  // namespace lcs::tool
