#pragma once
// Truth tables in the form `circuit-tool table` prints ("01-1 | 1-": input values, " | ", lamp
// values), as the expected behaviour of a circuit: rows in any order, `-` for an input that may
// be either value (the row stands for all of them) or a lamp that does not matter, `#` starting a
// comment. Checked against a circuit with the tool's evaluation.

#include <string>
#include <vector>

#include "circuit/model.h"
#include "files/circuit_file.h"

namespace lcs::tool {

struct TableRow {
  int row = 0;          // row number in the table file
  std::string inputs;   // '0', '1' or '-' per input line
  std::string outputs;  // '0', '1' or '-' per live lamp
};

// The most don't-care inputs one row may hold: it stands for 2^this vectors.
constexpr size_t kMaxDontCareInputs = 24;

// Parses a table for a circuit with `inputs` input lines and `lamps` live lamps. False with every
// problem found (by row) when a row does not fit.
bool parse_truth_table(const std::string& text, size_t inputs, size_t lamps,
                       std::vector<TableRow>* rows, std::vector<FileProblem>* problems);

struct RowFailure {
  const TableRow* row;
  std::string inputs;  // the first input vector of the row on which the lamps differ
  std::string actual;  // the lamps on it
};

// Checks every row against the circuit as `table` evaluates it: each vector from the freshly
// opened circuit with Run pressed and the buttons of the inputs at 1 pressed in line-number order.
std::vector<RowFailure> check_truth_table(const CircuitModel& m, const std::vector<TableRow>& rows);

}  // namespace lcs::tool
