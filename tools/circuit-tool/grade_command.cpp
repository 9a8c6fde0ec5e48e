#include "grade_command.h"

#include <ostream>

#include "text/text_file.h"

namespace lcs::tool {

int run_grade(const GradeCommand& c, std::ostream& out, std::ostream& err) {
  GradeKey key;
  std::string why;
  const bool loaded =
      c.table ? load_table_key(*c.table, &key, &why) : load_reference_key(*c.reference, &key, &why);
  if (!loaded) {
    err << why << "circuit-tool grade: the " << (c.table ? "table" : "reference")
        << " cannot be used, so nothing was graded\n";
    return 2;
  }
  const std::vector<Submission> subs = expand_submissions(c.submissions);
  std::function<void(size_t, size_t)> progress;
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
    if (!write_file_atomically(*c.output, report, &why)) {
      err << escape_for_terminal(*c.output) << ": " << escape_for_terminal(why) << '\n';
      return 2;
    }
  } else {
    out << report;
  }
  return grade_exit_status(grades);
}

}  // namespace lcs::tool
