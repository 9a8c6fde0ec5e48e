#pragma once
// A circuit-tool command line, read by the synopsis of its command (see tool_command.h).

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiled_eval.h"

namespace lcs::tool {

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--lines" -> "" for flags
};

// Reads the arguments after the command's name by its synopsis: the options it names (a flag, or
// an option that takes the next argument as its value) anywhere before "--", the rest as
// arguments, their number as the synopsis allows. False after printing the usage error, as
// "circuit-tool CMD: why" and a pointer to its --help, to `err`.
bool parse_args(std::string_view cmd, std::string_view synopsis, const std::vector<std::string>& in,
                Args* a, std::ostream& err);

// The value of --order (number, the default, or position); false after printing why not.
bool order_option(std::string_view cmd, const Args& a, Order* order, std::ostream& err);

// A number of seconds greater than 0 (decimals allowed), at most a year: --timeout's value.
std::optional<double> parse_seconds(const std::string& s);

// The synopsis without its options: "FILE OUT.png" of "[--whole] FILE OUT.png".
std::string positional_synopsis(std::string_view synopsis);

}  // namespace lcs::tool
