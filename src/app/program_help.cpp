#include "app/program_help.h"

#include <algorithm>

#include "app/key_table.h"

#ifndef LCS_VERSION
#define LCS_VERSION "unknown"
#endif

namespace lcs {

const char* const kLicenceNotice =
    "This program is free software: you can redistribute it and/or modify it under the terms of\n"
    "the GNU General Public License as published by the Free Software Foundation, either version\n"
    "3 of the License, or (at your option) any later version. It comes with ABSOLUTELY NO\n"
    "WARRANTY. See /usr/share/common-licenses/GPL-3 or <https://www.gnu.org/licenses/>.\n";

std::string program_help() {
  std::string s =
      "Usage: logic-circuit-simulator [--help | --version]\n"
      "\n"
      "Draw and simulate small combinational logic circuits in a window. The program takes no\n"
      "other options or arguments; its settings are in its data folder.\n"
      "\n"
      "Keys of the main window:\n";
  size_t keys = 0, command = 0;
  for (const KeyRow& r : kKeyTable) {
    keys = std::max(keys, r.keys.size());
    command = std::max(command, r.command.size());
  }
  for (const KeyRow& r : kKeyTable) {
    s += "  " + std::string(r.keys) + std::string(keys - r.keys.size() + 2, ' ');
    s += std::string(r.command) + std::string(command - r.command.size() + 2, ' ');
    s += std::string(r.description) + "\n";
  }
  s += "\nThe user guide: the Web button, or data/guide/index.html in the data folder.\n\n";
  s += kLicenceNotice;
  return s;
}

std::string program_version() {
  return std::string("logic-circuit-simulator ") + LCS_VERSION + "\n" + kLicenceNotice;
}

}  // namespace lcs
