#pragma once
// What circuit-tool prints as help, made from the command table.

#include <string>

#include "tool_command.h"

namespace lcs::tool {

// The overview: what the program is for, one line per command, an example of each, the exit
// statuses and the limits on files.
std::string tool_overview();

// A command's --help: its usage line, then its help text.
std::string command_help(const ToolCommand& c);

}  // namespace lcs::tool
