// The key list of `--help` and the key sequences of a command, from the command table.

#include "app/commands.h"

#include <QString>
#include <algorithm>

#include "app/program_help.h"

namespace lcs {

std::vector<QKeySequence> key_sequences(const Command& c) {
  std::vector<QKeySequence> out;
  // Skipping empty parts makes a row with empty sequences give an empty list, not a list with one
  // blank key; "1;2;3" gives three entries.
  for (const QString& seq : QString::fromUtf8(c.sequences.data(), qsizetype(c.sequences.size()))
                                .split(';', Qt::SkipEmptyParts))
    out.push_back(QKeySequence::fromString(seq, QKeySequence::PortableText));
  return out;
}

std::string program_help() {
  std::string s =
      "Usage: logic-circuit-simulator [--help | --version]\n"
      "\n"
      "Draw and simulate small combinational logic circuits in a window. The program takes no\n"
      "other options or arguments; its settings are in its data folder.\n"
      "\n"
      "Keys of the main window:\n";
  // The first pass finds the widest entry of each column, the second pads to it. Both skip rows
  // without keys, so buttons that are not listed cannot widen a column, and the unsigned
  // subtractions below cannot wrap. With "Ctrl+Shift+Z" the widest at 12, "Ctrl+S" gets 12 - 6 + 2
  // = 8 spaces.
  size_t keys = 0, command = 0;
  for (const Command& r : kCommands) {
    if (r.keys.empty()) continue;
    keys = std::max(keys, r.keys.size());
    command = std::max(command, r.command.size());
  }
  for (const Command& r : kCommands) {
    if (r.keys.empty()) continue;
    s += "  " + std::string(r.keys) + std::string(keys - r.keys.size() + 2, ' ');
    s += std::string(r.command) + std::string(command - r.command.size() + 2, ' ');
    s += std::string(r.description) + "\n";
  }
  s += "\nThe user guide: the Web button, or data/guide/index.html in the data folder.\n\n";
  s += kLicenceNotice;
  return s;
}

}  // namespace lcs
