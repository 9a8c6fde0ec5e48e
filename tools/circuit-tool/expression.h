#pragma once
// Boolean expressions as a teacher writes them, one output per statement:
//
//   file       = { statement } ;
//   statement  = "input" name { "," name } ";"      (optional, first: the inputs and their order)
//              | name "=" expr ";"                   (the ";" of the last statement may be left
//              out)
//   expr       = xor { ("|" | "+") xor } ;           (OR, lowest)
//   xor        = and { "^" and } ;                   (XOR)
//   and        = unary { [ "&" | "*" ] unary } ;     (AND; two operands side by side are ANDed too)
//   unary      = ("!" | "~") unary | primary { "'" } ;   (NOT, before or as a postfix ')
//   primary    = name | "0" | "1" | "(" expr ")" ;
//   name       = letter or "_", then letters, digits and "_"
//
// "#" starts a comment to the end of the row. Without an input statement the inputs are the names
// the expressions use, in natural order (x2 before x10). Names of outputs cannot be used as inputs.
// Errors read SOURCE:ROW:COLUMN: what is wrong, as `expr:1:7: expected a name or '('`.

#include <string>
#include <vector>

#include "equivalence.h"
#include "minimise.h"

namespace lcs::tool {

struct ExpressionNode {
  enum class Kind : std::uint8_t { Zero, One, Input, Not, And, Or, Xor };
  Kind kind;
  int a = -1, b = -1;  // operands (node indices), or for Input the input's index in `inputs`
};

struct ExpressionSet {
  std::vector<std::string> inputs;
  struct Output {
    std::string name;
    int root;  // node index
    int row;   // the statement's row
  };
  std::vector<Output> outputs;
  std::vector<ExpressionNode> nodes;  // each after its operands
};

// Parses `text`; false with one message "SOURCE:ROW:COLUMN: what is wrong" (or "SOURCE: ...").
// At most kMaxMinimiseInputs inputs.
bool parse_expressions(const std::string& text, const std::string& source, ExpressionSet* out,
                       std::string* error);

// The ON set of each output.
std::vector<VectorSet> evaluate_expressions(const ExpressionSet& e);

// As a function for `equiv`: inputs in order, outputs in order.
LogicFunction function_of(const ExpressionSet& e);

// Orders names naturally: runs of digits by their value ("x2" before "x10").
bool natural_less(const std::string& a, const std::string& b);

enum class Syntax { Text, Verilog, Latex };

// One output's minimal form as one statement: `name = x1 x2' + x3;` (text, which parse_expressions
// reads back), `assign name = x1 & ~x2 | x3;` (Verilog) or `name = x_{1} \overline{x_{2}} + x_{3}`
// (LaTeX). With `pos`, the cubes are those of the complement and the form is their product of
// sums. Inputs named by `inputs`, the first input the most significant bit of the cubes.
std::string format_form(const std::string& name, const std::vector<Cube>& cubes, bool pos,
                        const std::vector<std::string>& inputs, Syntax syntax);

}  // namespace lcs::tool
