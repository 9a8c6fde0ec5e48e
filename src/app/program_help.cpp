/*
 * Builds the version text from the program's name, a version fixed at compile time and the licence
 * notice, and returns it without printing.
 */
#include "app/program_help.h"

#ifndef LCS_VERSION
// A build that sets this must pass a quoted string, since it is appended to a std::string below.
#define LCS_VERSION "unknown"
#endif

namespace lcs {

const char* const kLicenceNotice =
    "This program is free software: you can redistribute it and/or modify it under the terms of\n"
    "the GNU General Public License as published by the Free Software Foundation, either version\n"
    "3 of the License, or (at your option) any later version. It comes with ABSOLUTELY NO\n"
    "WARRANTY. See /usr/share/common-licenses/GPL-3 or <https://www.gnu.org/licenses/>.\n";

std::string program_version() {
  // Starts from a std::string because two character pointers cannot be added; the notice brings
  // its own final newline.
  return std::string("logic-circuit-simulator ") + LCS_VERSION + "\n" + kLicenceNotice;
}

}  // namespace lcs
