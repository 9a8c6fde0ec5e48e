// circuit-tool: check, evaluate, tabulate, compare, test, draw, import and export circuit files.

#include <sys/stat.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);  // reading the input vectors need not flush the rows printed so far
  std::vector<std::string> args(argv + 1, argv + argc);
  // A file size limit (ulimit -f) makes a write fail, to be reported, instead of ending us.
  std::signal(SIGXFSZ, SIG_IGN);
  // Reading a directory gives no bytes and no error through a stream: it would pass for an empty
  // list of input vectors.
  struct stat st {};
  if (!args.empty() && args[0] == "eval" && ::fstat(0, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::cerr << "<stdin>: standard input is a directory, not input vectors\n";
    return 1;
  }
  return lcs::tool::run_tool(args, std::cin, std::cout, std::cerr);
}
