/*
 * Builds the short phrases and lists that commands print, returning finished strings, with zero
 * counted as a plural and an empty list of numbers written as "none".
 */
#include "tool_text.h"

#include "text/text_file.h"

namespace lcs::tool {

std::string count(size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string line_list(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s.empty() ? "none" : s;
}

std::string shown(const std::string& file) { return escape_for_terminal(file); }

std::string bit_string(const std::vector<std::uint8_t>& v) {
  std::string s;
  for (std::uint8_t b : v) s.push_back(b ? '1' : '0');
  return s;
}

}  // namespace lcs::tool
