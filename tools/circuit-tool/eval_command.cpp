// eval: the lamps (or every line) for each input vector read from standard input.

#include <algorithm>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "compiled_eval.h"
#include "input_vector.h"
#include "line_reader.h"
#include "loaders.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

// Turns each input vector read from a stream into one row of 0 and 1 characters. Two paths share
// the reading loop: without feedback, vectors collect in a VectorBatch, which flush_batch
// evaluates and writes when it is full and once more at the end; with feedback, each vector goes
// through a single VectorRun, whose state carries over to the next. Both paths build their rows in
// the one buffer result. The options and the subject are checked before the first row is read.
extern const char kEvalHelp[] =
    R"(Reads input vectors from standard input, one per line: one character 0 or 1 per input line (a
line started at the input rail, with its numbered line button), in line-number order. Empty lines
and lines starting with # are skipped (unless the circuit has no input lines: then every line is
an empty vector). For each vector prints one line: one character 0 or 1 per lamp that is not
erased, in lamp-number order (a lamp without a line prints 0, as it stays dark). With --lines it
prints instead the value of every line, one character per line number, erased lines included.
With --order position the characters of a vector and of the lamps follow the drawing instead:
input lines top to bottom, lamps top to bottom and then left to right (see grade --help).

The vectors are applied as run mode shows them: the circuit starts as freshly opened (every value
0) and Run is pressed (one evaluation); then for each vector the buttons of the input lines whose
value differs from the previous vector are pressed one at a time, in line-number order, with an
evaluation after each press, exactly as a user pressing them would see. A vector equal to the
previous one presses nothing. For a circuit without feedback this gives the same values as one
evaluation of the vector; with feedback the answer can depend on the earlier vectors and on the
order of the presses, as in the program.

FILE may be a netlist (see circuit-tool --help): one character per input in the netlist's
order, one per output; --lines is for circuit files only.

Example (c17 imported; inputs are lines 1 to 5):
  $ printf '00000\n10101\n' | circuit-tool eval c17.txt
  00
  11
)";

int eval_command(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  if (!netlist_format_ok(a, "eval", err)) return kUsage;
  Order order = Order::Number;
  if (!order_option("eval", a, &order, err)) return kUsage;
  Subject s;
  if (!load_subject(a, file, order, &s, err)) return kProblem;
  const bool lines = a.options.count("--lines") > 0;
  // This has to wait until load_subject has run, as only then is it known whether the file is a
  // netlist.
  if (lines && s.netlist) {
    err << "circuit-tool eval: --lines shows the lines of a circuit file; a netlist has none\n";
    return kUsage;
  }
  const CompiledCircuit& c = s.circuit;
  // With feedback the vectors are pressed in, one after another, as run mode does.
  std::optional<VectorRun> run;
  // run stays empty for a circuit without feedback, so it may be dereferenced only on the feedback
  // path.
  if (c.feedback) run.emplace(s.model, order);
  const size_t n = c.input_lines.size();
  // Without feedback every vector's values are its own, whatever came before: 64 at a time.
  VectorBatch batch(c, s.lines);
  std::string result;
  std::string_view row;
  // No vector is longer than its characters and a CR: of longer lines (comments, or wrong) the
  // start says enough.
  LineReader reader(in, std::max<size_t>(n + 2, 4096));
  std::vector<std::uint8_t> bits;
  auto flush_batch = [&] {
    // With feedback nothing is ever added to the batch, so the calls on the way out do nothing
    // there.
    if (batch.size() == 0) return;
    batch.evaluate();
    result.clear();
    batch.append_rows(lines, &result);
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
    batch.clear();
  };
  // Counts every row taken, skipped ones and those of the quick path included, so that an error
  // names the row as an editor numbers it.
  int rowno = 0;
  // Ends the reading once a write has failed, for example because the reader of a pipe has gone.
  while (out) {
    // Most rows are a vector and its line break: taken as such when they are, without looking
    // for the line's end first.
    if (const char* p = c.feedback || n == 0 ? nullptr : reader.peek(n + 1);
        p && p[n] == '\n' && batch.add_if_vector(p)) {
      ++rowno;
      reader.skip(n + 1);
      if (batch.full()) flush_batch();
      continue;
    }
    if (!reader.next(&row)) break;
    ++rowno;
    // A row holding only a CR is an empty line of a CR LF text. With no input lines an empty row
    // is itself a vector, so nothing may be skipped then.
    if (n > 0 && (row.empty() || row == "\r" || row[0] == '#')) continue;
    if (!c.feedback && is_vector(row, n)) {
      batch.add(row.data());
      if (batch.full()) flush_batch();
      continue;
    }
    if (!parse_bits(row, n, &bits)) {
      // The rows before the wrong one may still wait in the batch. They are written and flushed
      // first, so that their answers come out ahead of the message.
      flush_batch();
      out.flush();
      err << "<stdin>:" << rowno << ": expected " << count(n, "character") << " 0 or 1 ("
          << (s.netlist ? "inputs " + name_list(s.input_names)
                        : "input lines " + line_list(c.input_lines))
          << ")\n";
      return kProblem;
    }
    run->apply(bits);
    if (lines) {
      result.clear();
      for (int v : run->values()) result.push_back(v ? '1' : '0');
    } else {
      run->lamp_values(&result);
    }
    result.push_back('\n');
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
  }
  // The last batch is usually not full: after 70 vectors, 64 are already written and 6 still wait
  // here.
  flush_batch();
  if (in.bad()) {
    err << "<stdin>: cannot read the input vectors\n";
    return kProblem;
  }
  return kOk;
}

}  // namespace lcs::tool
