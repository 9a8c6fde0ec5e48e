#pragma once
// circuit-tool for the tests that drive it: its commands in-process, through the entry point the
// executable's main calls, and the executable itself from a shell script. Header-only, for the
// test programs that link circuit-tool's commands.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"

namespace lcs::testing {

// A command's exit status and what it wrote on each output.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs circuit-tool with args (the words after the program's name), input as standard input.
inline ToolRun tool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = tool::run_tool(args, in, out, err);
  return {status, out.str(), err.str()};
}

#ifdef LCS_CIRCUIT_TOOL
// Runs a shell script in the working directory with $T the executable; its exit status. What it
// writes on standard error is in err.txt.
inline int run_shell(const std::string& script) {
  std::ofstream("run.sh") << "T='" << LCS_CIRCUIT_TOOL << "'\n" << script << '\n';
  const int r = std::system("sh run.sh 2> err.txt");
  return WIFEXITED(r) ? WEXITSTATUS(r) : 128 + WTERMSIG(r);
}
#endif

}  // namespace lcs::testing
