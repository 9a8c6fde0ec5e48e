// table: the truth table over all input lines.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>

#include "compiled_eval.h"
#include "function_source.h"
#include "loaders.h"
#include "text/text_file.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

// A const at namespace scope has internal linkage by default; extern lets another source file
// refer to this text.
extern const char kTableHelp[] =
    R"(Prints the truth table over all input lines: a header naming the input lines (by line number) and
the lamps (by lamp number), then one row per combination of the inputs, in binary counting order
with the lowest-numbered input line as the most significant bit. Each row holds the input values,
" | " and the lamp values, in the header's order. Refuses circuits with more than 20 input lines.
With --order position the columns follow the drawing: input lines top to bottom, lamps top to
bottom and then left to right; the header names them in that order.

Each row is what the program shows after opening the file, pressing Run and pressing the buttons
of the input lines that are 1, in line-number order. Without feedback that is simply the
circuit's function of its inputs. FILE may be a netlist (see circuit-tool --help): the header
then names its inputs and outputs.

With --expr EXPRS (the expressions themselves, or @FILE for a file of them; see circuit-tool expr
--help for their grammar) prints the truth table of the expressions instead: a header naming the
inputs and outputs, then the rows in the same order.

Example (a NOT gate between line 1 and lamp 0):
  $ circuit-tool table not.txt
  # inputs (line numbers): 1 | lamps: 0
  0 | 1
  1 | 0
)";

namespace {

// At the limit the table has 2^20 = 1048576 rows. The check against it comes before the row count
// is computed by shifting.
constexpr int kMaxTableInputs = 20;

// The truth table of expressions, as table prints a circuit's: inputs and outputs by name.
int table_of_expressions(const std::string& expressions, std::ostream& out, std::ostream& err) {
  ExpressionSet e;
  if (!load_expressions(expressions, &e, err)) return kProblem;
  // From here on only the tabulated function is used: its names give the header and its sets of
  // vectors give the rows.
  const TabulatedFunction f = tabulate(e);
  std::string header = "# inputs:";
  for (const std::string& s : f.inputs) header += " " + s;
  header += " | outputs:";
  for (const std::string& s : f.outputs) header += " " + s;
  out << escape_for_terminal(header) << '\n';
  const size_t n = f.inputs.size();
  std::string row;
  // The loop ends early once the stream has failed. The shift needs fewer than 32 inputs to be
  // defined.
  for (std::uint32_t v = 0; v < (std::uint32_t{1} << n) && out; ++v) {
    row.clear();
    // The first input is the most significant bit: with n = 3, v = 6 is shifted by 2, 1 and 0 and
    // gives "110".
    for (size_t i = 0; i < n; ++i) row += ((v >> (n - 1 - i)) & 1) ? '1' : '0';
    row += " | ";
    // Each output holds the set of vectors on which it is 1, numbered with the same bit order as
    // v.
    for (const VectorSet& o : f.on) row += o.has(v) ? '1' : '0';
    row += '\n';
    out << row;
  }
  return kOk;
}

}  // namespace

int table_command(const Args& a, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  if (a.options.count("--expr")) {
    if (!a.positional.empty()) {
      err << "circuit-tool table: --expr replaces FILE: give one of them\n";
      return kUsage;
    }
    return table_of_expressions(a.options.at("--expr"), out, err);
  }
  if (a.positional.size() != 1) {
    err << "circuit-tool table: expected FILE (or --expr EXPRS)\nRun \"circuit-tool table "
           "--help\" for its usage.\n";
    return kUsage;
  }
  const std::string& file = a.positional[0];
  if (!netlist_format_ok(a, "table", err)) return kUsage;
  Order order = Order::Number;
  if (!order_option("table", a, &order, err)) return kUsage;
  Subject s;
  // The order is handed to the loader, so the input lines and lamps of the compiled circuit
  // already stand in column order and nothing below has to sort them.
  if (!load_subject(a, file, order, &s, err)) return kProblem;
  const CompiledCircuit& c = s.circuit;
  const size_t n = c.input_lines.size();
  if (n > kMaxTableInputs) {
    err << shown(file) << ": the " << (s.netlist ? "netlist" : "circuit") << " has "
        << count(n, s.netlist ? "input" : "input line") << "; a truth table is made for at most "
        << kMaxTableInputs << " (2^" << kMaxTableInputs << " rows)\n";
    return kProblem;
  }
  if (s.netlist)
    out << "# inputs: " << name_list(s.input_names) << " | outputs: " << name_list(s.output_names)
        << '\n';
  else
    out << "# inputs (line numbers): " << line_list(c.input_lines)
        << " | lamps: " << line_list(c.lamps) << '\n';
  const size_t lamps = c.lamps.size();
  const size_t rows = size_t{1} << n;
  // n input digits, the three characters " | ", the lamp digits and a line feed: two inputs and
  // one lamp give 7, as in "01 | 1\n".
  const size_t width = n + 3 + lamps + 1;
  std::string buf;
  // Reserves for at most 65536 rows, which covers small tables whole without claiming memory for a
  // large one at once.
  buf.reserve(std::min<size_t>(rows, 65536) * width);
  auto flush = [&] {
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  };
  // A table of 2^20 rows is not worth finishing once the output cannot be written.
  auto stopped = [&] { return !out; };
  // One row serves as a template: the blanks, the bar and the line feed stay put, and emit
  // overwrites just the digits.
  std::string row(width, ' ');
  row[n + 1] = '|';
  row.back() = '\n';
  auto emit = [&](size_t r, const std::function<bool(size_t)>& lamp_bit) {
    for (size_t i = 0; i < n; ++i) row[i] = ((r >> (n - 1 - i)) & 1) ? '1' : '0';
    for (size_t j = 0; j < lamps; ++j) row[n + 3 + j] = lamp_bit(j) ? '1' : '0';
    buf += row;
    // Tested after appending, so the buffer can pass 1 MiB by less than one row before it is
    // written out.
    if (buf.size() >= (size_t{1} << 20)) flush();
  };
  if (!c.feedback) {
    // 64 rows per sweep: bit b of every word is row base + b.
    std::vector<std::uint64_t> inputs(n), scratch, lamp_words;
    // Up to six inputs fit in a single sweep. A write failure shows in the stream after a flush
    // and is noticed before the next sweep.
    for (size_t base = 0; base < rows && !stopped(); base += 64) {
      for (size_t i = 0; i < n; ++i) {
        std::uint64_t w = 0;
        for (size_t b = 0; b < 64; ++b)
          if (((base + b) >> (n - 1 - i)) & 1) w |= std::uint64_t{1} << b;
        // With n = 7 the last input's word alternates 0 and 1 in every sweep, while the first
        // input's is all zeros for base 0 and all ones for base 64.
        inputs[i] = w;
      }
      evaluate_words(c, s.lines, inputs, &scratch, &lamp_words);
      // The second condition drops surplus bits when there are fewer than 64 rows: with two inputs
      // only bits 0 to 3 are rows.
      for (size_t b = 0; b < 64 && base + b < rows; ++b)
        emit(base + b, [&](size_t j) { return (lamp_words[j] >> b) & 1; });
    }
  } else {
    std::string lamp_chars;
    std::vector<std::uint8_t> bits(n);
    // With feedback the lamps can depend on what happened before, so rows cannot share a sweep and
    // each is played on the model.
    VectorRun run(s.model, order);
    for (size_t r = 0; r < rows && !stopped(); ++r) {
      // Without the restart, state left by the previous row could leak into this one.
      run.restart();
      for (size_t i = 0; i < n; ++i) bits[i] = (r >> (n - 1 - i)) & 1;
      run.apply(bits);
      run.lamp_values(&lamp_chars);
      emit(r, [&](size_t j) { return lamp_chars[j] == '1'; });
    }
  }
  // Writes what is left below the 1 MiB threshold; for a small table this is the only write.
  flush();
  return kOk;
}

}  // namespace lcs::tool
