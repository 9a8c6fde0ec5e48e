/*
 * Builds the help texts as strings from fixed prose and the command table. tool_overview puts the
 * lines and examples of tool_commands() between the two fixed halves, so a command added to the
 * table shows up without a change here; command_help formats a single entry of the table.
 */
#include "help_text.h"

#include <algorithm>

namespace lcs::tool {

namespace {

// Ends right after the "Commands:" heading, since the table's lines are appended directly to it.
constexpr const char* kOverviewStart =
    R"(Usage: circuit-tool COMMAND [OPTIONS] ARGS...

Works on the circuit files of the logic circuit simulator (the files its Save writes and its Open
reads), with the same reader and the same evaluation as the program.

Commands:
)";

constexpr const char* kOverviewEnd =
    R"(Exit status: 0 success; 1 the circuit, netlist or input has a problem (each reported on standard
error as FILE:ROW: what is wrong), or for equiv, test and grade the answer "different" or
"failed"; 2 the command line is wrong, and for equiv, test and grade also a file that cannot be
read or used; 3 for equiv and grade: undecided, no answer within --timeout, and for expr: a form
printed that could not be proved minimal in time.
Every command exits non-zero with a message when its output cannot be written.

Files are read only when they are regular files of at most 64 MiB (circuit files and truth
tables) or 256 MiB (netlists, with at most 2,000,000 gates).

Netlists: eval, table, test, equiv and import-bench also read combinational netlists, by the
file name's extension: ISCAS .bench (with ABC's constants "x = vdd" and "x = gnd"), AIGER 1.9
.aag (ASCII) and .aig (binary), and BLIF .blif (.model, .inputs, .outputs, .names covers, .end).
  --netlist-format FORMAT  read every file of the command as bench, aiger or blif
  --cut-latches            read a sequential netlist's combinational core: each latch's present
                           state one more input, its next state one more output (latches are
                           refused without it)
A netlist is never drawn by eval, table, test and equiv: only memory and the limits above bound
it. Its inputs and outputs are taken in the file's order.
)";

// Where the overview's command lines start their summary.
constexpr size_t kSummaryColumn = 33;

}  // namespace

std::string tool_overview() {
  std::string s = kOverviewStart;
  for (const ToolCommand& c : tool_commands()) {
    // The overview shows the positional part of the synopsis; command_help prints the whole of it.
    std::string line = "  " + std::string(c.name) + " " + positional_synopsis(c.synopsis);
    // Pads to the summary column: a line of 10 characters gets 23 spaces. One of 40 gets a single
    // space, because the inner min keeps the unsigned subtraction from wrapping to a huge count.
    line.append(std::max<size_t>(1, kSummaryColumn - std::min(kSummaryColumn, line.size())), ' ');
    s += line + std::string(c.summary) + "\n";
  }
  s += "\nRun \"circuit-tool COMMAND --help\" for the details of a command.\n\nExamples:\n";
  for (const ToolCommand& c : tool_commands()) s += "  " + std::string(c.example) + "\n";
  return s + "\n" + kOverviewEnd;
}

std::string command_help(const ToolCommand& c) {
  // Adds no line break after the help text, so c.help has to end with its own.
  return "Usage: circuit-tool " + std::string(c.name) + " " + std::string(c.synopsis) + "\n\n" +
         c.help;
}

}  // namespace lcs::tool
