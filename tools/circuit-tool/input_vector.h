#pragma once
// Input vectors as eval, render --inputs and test write them: one character 0 or 1 per input line.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lcs::tool {

// The n characters of `v` (a CR at its end ignored) as bits; false unless each is 0 or 1.
bool parse_bits(std::string_view v, size_t n, std::vector<std::uint8_t>* bits);

// The check of parse_bits without its copy: n characters 0 or 1 (and perhaps a CR).
bool is_vector(std::string_view s, size_t n);

}  // namespace lcs::tool
