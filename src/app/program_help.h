#pragma once
// What `logic-circuit-simulator --help` and `--version` print.

#include <string>

namespace lcs {

// The usage, the keys (from the command table, app/commands.cpp) and the licence.
std::string program_help();
// The version and the licence.
std::string program_version();
// The licence notice both programs print.
extern const char* const kLicenceNotice;

}  // namespace lcs
