// circuit-tool: check, evaluate, tabulate, draw, import and export circuit files.

#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = lcs::tool::run_tool(args, std::cin, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
