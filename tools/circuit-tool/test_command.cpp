// test: a circuit checked against an expected truth table, row by row.

#include <optional>
#include <ostream>

#include "compiled_eval.h"
#include "function_source.h"
#include "loaders.h"
#include "tool_command.h"
#include "tool_text.h"
#include "truth_table.h"

namespace lcs::tool {

// The exit statuses promised here are produced below by returning kCannotAnswer for whatever
// prevents a comparison and kProblem only for failing rows.
extern const char kTestHelp[] =
    R"(Checks the circuit FILE (or a netlist, see circuit-tool --help, its inputs and outputs in the
file's order) against the truth table TABLE, written as table prints it: one row per line, the input values (one per input line, in line-number order), "|", and the lamp values (one
per lamp, in lamp order). Rows may come in any order and need not cover every combination; "-"
for an input means the row holds for both of its values (at most 24 per row), "-" for a lamp
means its value does not matter; "#" starts a comment, blanks are ignored.

Each row is evaluated as table does and each failing row is printed as TABLE:ROW: the first
input vector of the row that fails, the expected lamps and the lamps the circuit gives. A last
line says "passed" or "failed" with the number of rows right. Exit status: 0 every row passed,
1 a row failed, 2 a wrong command line or a circuit or table that cannot be read or does not
fit (each table problem reported as TABLE:ROW: what is wrong), a table without rows, or a circuit
with other numbers of input lines or lamps than the table has. With --order position the table's
columns are matched to the drawing: input lines top to bottom, lamps top to bottom and then left
to right.

With --expr EXPRS instead of TABLE (the expressions themselves, or @FILE for a file of them; see
circuit-tool expr --help for their grammar) the expected table is that of the expressions: their
inputs in order are the input lines in line-number order, their outputs in order the lamps, and
every input vector is a row. A failing vector is printed as "expr: VECTOR | expected ..., got ..."
(or with the file's name).

Example (a teacher's table for "lamp 0 is line 1 AND line 2", and a circuit with an OR gate):
  $ cat and.table
  # inputs (line numbers): 1 2 | lamps: 0
  11 | 1
  0- | 0
  -0 | 0
  $ circuit-tool test or.txt and.table
  and.table:3: 01 | expected 0, got 1
  and.table:4: 10 | expected 0, got 1
  or.txt: failed, 1 of 3 rows right
)";

namespace {

// Truth tables for `test` are small text files; a million rows is far more than any class needs.
constexpr size_t kMaxTableBytes = size_t{64} * 1024 * 1024;

}  // namespace

// Both sources of expected values, a table file or expressions, are brought into one TruthTable,
// so a single check and a single report serve them. The widths are compared with the circuit
// first, because the check indexes each row by the circuit's own input and lamp counts.
int test_command(const Args& a, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  const bool expr = a.options.count("--expr") > 0;
  // With --expr the option takes the place of TABLE, leaving FILE as the one positional argument.
  if (a.positional.size() != (expr ? 1u : 2u)) {
    err << "circuit-tool test: expected FILE and TABLE, or FILE and --expr EXPRS\nRun "
           "\"circuit-tool test --help\" for its usage.\n";
    return kUsage;
  }
  Order order = Order::Number;
  if (!order_option("test", a, &order, err)) return kUsage;
  if (!netlist_format_ok(a, "test", err)) return kUsage;
  Subject s;
  // Not kProblem, unlike in the table command: here status 1 is the answer "failed", and a circuit
  // that cannot be loaded gives no answer.
  if (!load_subject(a, file, order, &s, err)) return kCannotAnswer;
  const CompiledCircuit& c = s.circuit;
  TruthTable t;
  std::string table;
  if (expr) {
    // The expressions' whole truth table, one row per input vector.
    const std::string& given = a.options.at("--expr");
    // The label put before failing vectors: "@and.txt" becomes "and.txt", while expressions given
    // directly, or a lone "@", are labelled "expr".
    table = given.size() > 1 && given[0] == '@' ? given.substr(1) : "expr";
    ExpressionSet e;
    if (!load_expressions(given, &e, err)) return kCannotAnswer;
    if (e.inputs.size() != c.input_lines.size() || e.outputs.size() != c.lamps.size()) {
      err << "circuit-tool test: " << shown(file) << " has "
          << count(c.input_lines.size(), s.netlist ? "input" : "input line") << " and "
          << count(c.lamps.size(), s.netlist ? "output" : "lamp") << ", the expressions "
          << count(e.inputs.size(), "input") << " and " << count(e.outputs.size(), "output")
          << "; they are paired in order, so both need the same numbers\n";
      return kCannotAnswer;
    }
    const TabulatedFunction f = tabulate(e);
    const size_t n = f.inputs.size();
    t.inputs = n;
    t.lamps = f.outputs.size();
    // Rows are made in binary counting order without any '-', so each stands for exactly one
    // vector and "rows right" counts vectors.
    for (std::uint32_t v = 0; v < (std::uint32_t{1} << n); ++v) {
      // The row must be added before its values, since the current length of cells is where they
      // will start: with two inputs and one output the rows start at 0, 3, 6 and 9.
      t.rows.push_back({static_cast<int>(v) + 1, t.cells.size()});
      // The first input is the most significant bit, matching the numbering that the output sets
      // use in the next step.
      for (size_t i = 0; i < n; ++i) t.cells += ((v >> (n - 1 - i)) & 1) ? '1' : '0';
      for (const VectorSet& o : f.on) t.cells += o.has(v) ? '1' : '0';
    }
  } else {
    table = a.positional[1];
    const std::optional<std::string> text = read_file(table, kMaxTableBytes, err);
    if (!text) return kCannotAnswer;
    std::vector<FileProblem> problems;
    // The table's own widths first: a circuit of another size is one message, not one per row.
    if (!parse_truth_table(*text, kWidthOfFirstRow, kWidthOfFirstRow, &t, &problems)) {
      report(err, table, problems);
      return kCannotAnswer;
    }
    // This has to come before the width comparison: a table without rows still holds
    // kWidthOfFirstRow as its widths, and the mismatch message reads the first row, which must
    // exist.
    if (t.rows.empty()) {
      err << shown(table)
          << ": the table has no rows, so every circuit would pass it; write one row "
          << "per input vector to check, as circuit-tool table prints them\n";
      return kCannotAnswer;
    }
    if (t.inputs != c.input_lines.size() || t.lamps != c.lamps.size()) {
      err << "circuit-tool test: " << shown(file) << " has "
          << count(c.input_lines.size(), s.netlist ? "input" : "input line") << " and "
          << count(c.lamps.size(), s.netlist ? "output" : "lamp") << "; " << shown(table) << " has "
          << count(t.inputs, "input") << " and " << count(t.lamps, "lamp") << " (row "
          << t.rows.front().number << ")\n";
      return kCannotAnswer;
    }
  }
  // The model is used only for a circuit with feedback. The failures point into t.rows, so t has
  // to stay alive and unchanged until they are printed.
  const std::vector<RowFailure> failures = check_truth_table(c, s.lines, &s.model, t, order);
  // Failures arrive in row order. For expressions the row number is left out, as the vector itself
  // identifies the row.
  for (const RowFailure& f : failures)
    out << shown(table) << (expr ? std::string() : ':' + std::to_string(f.row->number)) << ": "
        << f.inputs << " | expected " << t.lamps_of(*f.row) << ", got " << f.actual << '\n';
  // The subtraction is right because a row fails at most once, however many of its vectors are
  // wrong. In the help's example the OR gate fails "0-" at 01 and "-0" at 10, so 3 - 2 = 1 row is
  // right.
  out << shown(file) << ": " << (failures.empty() ? "passed" : "failed") << ", "
      << t.rows.size() - failures.size() << " of " << count(t.rows.size(), "row") << " right\n";
  return failures.empty() ? kOk : kProblem;
}

}  // namespace lcs::tool
