#pragma once
// Small pieces of text that several commands print.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lcs::tool {

// "1 lamp", "2 lamps".
std::string count(size_t n, const std::string& what);
// "1 2 5", or "none".
std::string line_list(const std::vector<int>& v);
// A file name as messages and reports show it: outside text, escaped like any other.
std::string shown(const std::string& file);
// A vector of bits as eval writes it: "0110".
std::string bit_string(const std::vector<std::uint8_t>& v);

}  // namespace lcs::tool
