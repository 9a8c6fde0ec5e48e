// equiv: whether two circuits or netlists are the same function, with a vector where they differ.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <ostream>

#include "equivalence.h"
#include "loaders.h"
#include "text/text_file.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

// Loads two files as LogicFunctions, hands them to check_equivalence and turns its result into
// printed text and an exit status. Checks run in a fixed order, each with its own early return:
// options, loading, matching input and output counts, then the timeout. The engine reports back
// through a callback that rewrites one status line on the error stream, and that line is wiped
// before any part of the answer goes to the output stream. An undecided result has to be told
// apart first, since its other result fields are not filled in.
extern const char kEquivHelp[] =
    R"(Answers whether A and B are the same function: for every combination of their inputs, the same
outputs. Each of A and B is a circuit file, a netlist by its extension (.bench, .aag, .aig,
.blif; see circuit-tool --help), or expressions (see circuit-tool expr --help; one output per
statement) when it ends in .expr. Inputs are paired in order (a circuit's input lines in
line-number order, a netlist's inputs in the file's order), outputs likewise (a circuit's lamps
in lamp order, a netlist's outputs in order); different numbers of inputs or outputs are refused.
With --order position a circuit's input lines and lamps are paired as drawn instead (top to
bottom; lamps then left to right); a netlist keeps its order.

Prints "equivalent" and exits with 0 when it is proved for every input vector; prints "different"
with one input vector on which they differ, in the notation of eval, the outputs of both on it
and which outputs differ, and exits with 1. Exits with 2 for a wrong command line, a file that
cannot be read or is damaged, different numbers of inputs or outputs, or a circuit with feedback
(a gate whose output comes back to its inputs): its values depend on the number of evaluation
passes, not only on its inputs, so it is not a function to compare.

  --timeout SECONDS  stop after SECONDS (decimals allowed) without an answer: print "undecided"
                     with the outputs proved equal so far and those still open, and exit with 3

On a terminal, a long run shows on standard error what it is doing (the phase, and how many
signals or outputs of all are done); into a pipe or a file nothing but the answer is written.

How: gates that are structurally the same are merged; random simulation of 4,096 vectors, 64 at
once (fewer on large netlists), finds most differences; then the SAT solver CaDiCaL tries
each output pair with a small budget, proves equal, one by one, the inner signals that simulation
cannot tell apart (each counterexample is simulated to tell more of them apart) and merges them,
and proves what is left of the outputs.

Example (the c17 netlist against its import and against a copy with one gate changed):
  $ circuit-tool equiv c17.txt c17.bench
  equivalent: c17.txt and c17.bench give the same outputs for every input vector (2^5, proved)
  $ circuit-tool equiv c17.bench c17-mutant.bench
  different: on input vector 00000
    c17.bench: 00
    c17-mutant.bench: 10
    outputs that differ (counted from 0, as lamps are): 0 (G22gat / G22gat)
)";

namespace {

// No answer in the time given.
constexpr int kUndecided = 3;

// Progress of a long run on standard error, when that is a terminal (never into a pipe or a
// file): one line, rewritten at most ten times a second, wiped before the answer.
class TerminalProgress {
 public:
  // Compares the stream's address with std::cerr, so a caller passing any other stream, a string
  // stream for instance, gets no progress even when descriptor 2 is a terminal.
  TerminalProgress(std::ostream& err, const char* command)
      : err_(err), command_(command), on_(&err == &std::cerr && isatty(STDERR_FILENO)) {}
  bool on() const { return on_; }
  // Does not look at on_ itself: the caller installs it as a callback only when on() is true.
  // Calls within 100 ms of the last line drawn are dropped, so the engine may report as often as
  // it likes.
  void show(const EquivalenceProgress& p) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    // Carriage return plus the erase-to-end-of-line sequence, so that a shorter text leaves no
    // tail of the longer one before it.
    err_ << "\r\033[K" << command_ << ": " << p.phase << ' ' << p.done << " of " << p.total
         << std::flush;
    shown_ = true;
  }
  // Writes nothing unless a line was drawn, so it can be called unconditionally, and a second call
  // does nothing.
  void clear() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  const char* command_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

// Reads two positional arguments without checking their number, so the caller must have made sure
// of both.
int equiv_command(const Args& a, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  // The time given counts from the start, reading the files included.
  const auto start = std::chrono::steady_clock::now();
  const std::string& fa = a.positional[0];
  const std::string& fb = a.positional[1];
  Order order = Order::Number;
  if (!order_option("equiv", a, &order, err)) return kUsage;
  LogicFunction f, g;
  if (!netlist_format_ok(a, "equiv", err)) return kUsage;
  // The second file is not loaded when the first fails, so only one failure is reported.
  if (!load_function(a, fa, order, &f, err) || !load_function(a, fb, order, &g, err))
    return kCannotAnswer;
  // check_equivalence relies on this test: it builds both functions over a's input count and walks
  // b's outputs by a's output count, so unequal numbers would index past the end of a vector.
  if (f.inputs != g.inputs || f.outputs.size() != g.outputs.size()) {
    err << "circuit-tool equiv: " << shown(fa) << " has " << count(f.inputs, "input") << " and "
        << count(f.outputs.size(), "output") << ", " << shown(fb) << " has "
        << count(g.inputs, "input") << " and " << count(g.outputs.size(), "output")
        << "; inputs and outputs are paired in order, so both need the same numbers\n";
    return kCannotAnswer;
  }
  EquivalenceOptions options;
  if (auto it = a.options.find("--timeout"); it != a.options.end()) {
    const std::optional<double> seconds = parse_seconds(it->second);
    if (!seconds) {
      err << "circuit-tool equiv: --timeout needs a number of seconds greater than 0, got '"
          << escape_for_terminal(it->second) << "'\n";
      return kUsage;
    }
    // Without the option the deadline stays unset and the run has no limit. A deadline that
    // loading has already used up does not rule out an answer: merging and simulation come before
    // the engine's first look at the clock.
    options.deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(*seconds));
  }
  TerminalProgress progress_line(err, "equiv");
  // The callback holds progress_line by reference, so that object must outlive the
  // check_equivalence call below.
  if (progress_line.on())
    options.progress = [&](const EquivalenceProgress& p) { progress_line.show(p); };
  EquivalenceResult r = check_equivalence(f, g, options);
  progress_line.clear();
  // Must come before the test of equivalent: an undecided result carries no vector or output
  // values, and would otherwise fall through to the "different" text.
  if (r.undecided) {
    // Each output lands in exactly one list, in ascending order: output_proved of 1, 0, 1 gives
    // proved = {0, 2} and open = {1}.
    std::vector<size_t> proved, open;
    for (size_t o = 0; o < r.output_proved.size(); ++o)
      (r.output_proved[o] ? proved : open).push_back(o);
    auto list = [&](const std::vector<size_t>& v) {
      std::string t;
      for (size_t o : v)
        t += ' ' + std::to_string(o + 1) + " (" + escape_for_terminal(f.output_names[o]) + " / " +
             escape_for_terminal(g.output_names[o]) + ')';
      return t.empty() ? std::string(" none") : t;
    };
    // at() finds the option here: no stop function is set, so only the deadline, which comes from
    // --timeout, can end a run undecided.
    out << "undecided: no answer within " << a.options.at("--timeout") << " seconds\n"
        << "  outputs proved equal (counted from 1, " << proved.size() << " of "
        << r.output_proved.size() << "):" << list(proved) << '\n'
        << "  outputs still open (" << open.size() << "):" << list(open) << '\n';
    return kUndecided;
  }
  if (r.equivalent) {
    // Agreement in simulation alone does not lead here; every output pair was merged into one
    // graph literal or proved by the solver. Five inputs print "(2^5, proved)"; with none the
    // bracket is left out.
    out << "equivalent: " << shown(fa) << " and " << shown(fb)
        << " give the same outputs for every input vector"
        << (f.inputs > 0 ? " (2^" + std::to_string(f.inputs) + ", proved)" : "") << '\n';
    return kOk;
  }
  // Both output rows come from evaluating the two functions directly on this vector, and the
  // engine accepts it only if they differ, so the list below names at least one output.
  out << "different: on input vector " << bit_string(r.vector) << '\n'
      << "  " << shown(fa) << ": " << bit_string(r.a_out) << '\n'
      << "  " << shown(fb) << ": " << bit_string(r.b_out) << '\n'
      << "  outputs that differ (counted from 0, as lamps are):";
  for (size_t o = 0; o < r.a_out.size(); ++o)
    if (r.a_out[o] != r.b_out[o])
      out << ' ' << o << " (" << escape_for_terminal(f.output_names[o]) << " / "
          << escape_for_terminal(g.output_names[o]) << ')';
  out << '\n';
  return kProblem;
}

}  // namespace lcs::tool
