#pragma once
// A command of circuit-tool is one row of the table in command_table.cpp: its name, synopsis,
// overview line, example, help and function. Dispatch, the option parser, each command's --help
// and the overview are made from the rows, and tests/documentation_test.cpp checks the manual page
// (packaging/man/circuit-tool.1) against them. Adding a command: a file of its own with its
// function and help text (see check_command.cpp), and its row.

#include <iosfwd>
#include <span>
#include <string_view>

#include "arguments.h"

namespace lcs::tool {

// Exit statuses.
inline constexpr int kOk = 0;       // yes, passed, equivalent, done
inline constexpr int kProblem = 1;  // the circuit, netlist or input has a problem; or "no"
inline constexpr int kUsage = 2;    // the command line is wrong
// For commands whose answer is 1 (different, failed), what stops them from answering.
inline constexpr int kCannotAnswer = 2;

// A command's work: `a` holds its parsed command line; it reads `in`, writes its result to `out`
// and its messages to `err`, and returns its exit status.
using CommandFunction = int (*)(const Args& a, std::istream& in, std::ostream& out,
                                std::ostream& err);

struct ToolCommand {
  std::string_view name;
  // The options in brackets, then the arguments, as the usage line shows them: `[--flag]`,
  // `[--option VALUE]`, `WORD` (one argument), `[WORD]` (an optional one, after the required
  // ones), `WORD...` (one or more, last). parse_args reads the command line by it.
  std::string_view synopsis;
  std::string_view summary;  // its line in the overview's command list
  std::string_view example;  // its line in the overview's examples (a shell command line)
  const char* help;          // the rest of its --help, after the usage line and an empty line
  CommandFunction run;
  // Its exit status 1 is an answer ("different", "failed"): output that cannot be written then
  // makes it kCannotAnswer, so that no script reads a failed write as that answer.
  bool answers = false;
};

// Every command, in the order of the overview.
std::span<const ToolCommand> tool_commands();
// The command of that name, or nullptr.
const ToolCommand* find_tool_command(std::string_view name);

}  // namespace lcs::tool
