#pragma once
// The functions that `expr`, `kmap` and `synth` work on, read from any of the tool's sources: a
// circuit file, a truth table (with don't-cares), an ISCAS .bench netlist, or expressions.

#include <iosfwd>
#include <string>
#include <vector>

#include "circuit/model.h"
#include "compiled_eval.h"
#include "expression.h"
#include "minimise.h"
#include "truth_table.h"

namespace lcs::tool {

// Every output as its ON set and its don't-cares over all input vectors.
struct TabulatedFunction {
  std::vector<std::string> inputs, outputs;  // names, in order
  std::vector<VectorSet> on, dc;             // per output
};

// A truth table read on its own: its inputs and lamps counted from its first row. Vectors that no
// row gives are don't-cares, as are lamp values '-'. False with the problems found.
bool tabulate_truth_table(const std::string& text, TabulatedFunction* f,
                          std::vector<FileProblem>* problems);

// The function of a circuit (x1 ... xN by input line, outputs lampN by lamp number), of a netlist
// (its own names) or of expressions. At most kMaxMinimiseInputs inputs.
TabulatedFunction tabulate(const LogicFunction& f, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs);
TabulatedFunction tabulate(const ExpressionSet& e);

// Reads SOURCE, whichever it is: a name ending in .bench is a netlist, a file starting with the
// circuit file's "<begin>" a circuit, anything else a truth table. `expressions`, when not empty,
// is used instead (as given to --expr: the text itself, or "@FILE" for a file of them). A
// circuit's input lines and lamps come in `order` (by number, or as drawn: see compile()).
// False after reporting why not on `err` as FILE:ROW: reason.
bool load_function_source(const std::string& source, const std::string& expressions, Order order,
                          TabulatedFunction* f, std::ostream& err);

// Reads the expressions of --expr (the text itself, or @FILE); false after reporting.
bool load_expressions(const std::string& expressions, ExpressionSet* e, std::ostream& err);

}  // namespace lcs::tool
