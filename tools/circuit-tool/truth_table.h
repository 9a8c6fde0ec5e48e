#pragma once
// Truth tables in the form `circuit-tool table` prints ("01-1 | 1-": input values, " | ", lamp
// values), as the expected behaviour of a circuit: rows in any order, `-` for an input that may
// be either value (the row stands for all of them) or a lamp that does not matter, `#` starting a
// comment. Checked against a circuit with the tool's evaluation.

#include <string>
#include <string_view>
#include <vector>

#include "circuit/model.h"
#include "compiled_eval.h"
#include "files/circuit_file.h"

namespace lcs::tool {

// The rows of a table, their values kept together in one string: a table takes little more
// memory than its file.
struct TruthTable {
  size_t inputs = 0, lamps = 0;
  std::string cells;  // per row: its input values, then its lamp values ('0', '1' or '-')
  struct Row {
    int number;  // row number in the table file
    size_t at;   // where its values start in `cells`
  };
  std::vector<Row> rows;
  std::string_view inputs_of(const Row& r) const { return {cells.data() + r.at, inputs}; }
  std::string_view lamps_of(const Row& r) const { return {cells.data() + r.at + inputs, lamps}; }
};

// The most don't-care inputs one row may hold: it stands for 2^this vectors.
constexpr size_t kMaxDontCareInputs = 24;

// Parses a table for a circuit with `inputs` input lines and `lamps` live lamps, or with
// kWidthOfFirstRow for both: then the table's first row sets them and every other row must
// match it. False with the problems found (by row, at most kMaxFileProblems) when a row does not
// fit. Rows end at LF, CR LF or CR. A table without rows parses; its user decides what that means.
constexpr size_t kWidthOfFirstRow = static_cast<size_t>(-1);
bool parse_truth_table(const std::string& text, size_t inputs, size_t lamps, TruthTable* table,
                       std::vector<FileProblem>* problems);

struct RowFailure {
  const TruthTable::Row* row;
  std::string inputs;  // the first input vector of the row on which the lamps differ
  std::string actual;  // the lamps on it
};

// Checks every row against the circuit as `table` evaluates it: each vector from the freshly
// opened circuit with Run pressed and the buttons of the inputs at 1 pressed in the vector's
// order. Inputs and lamps are matched to the table's columns in `order`.
std::vector<RowFailure> check_truth_table(const CircuitModel& m, const TruthTable& table,
                                          Order order = Order::Number);
// The same for a compiled circuit of `lines` lines (a netlist's function, compiled in its own
// order); m is needed only with feedback.
std::vector<RowFailure> check_truth_table(const CompiledCircuit& c, size_t lines,
                                          const CircuitModel* m, const TruthTable& table,
                                          Order order = Order::Number);

}  // namespace lcs::tool
