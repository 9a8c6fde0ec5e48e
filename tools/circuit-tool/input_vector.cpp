/*
 * Checks vectors of 0 and 1 against an expected length, with or without producing the bits.
 */
#include "input_vector.h"

#include <cstring>

namespace lcs::tool {

bool parse_bits(std::string_view v, size_t n, std::vector<std::uint8_t>* bits) {
  if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
  if (v.size() != n) return false;
  // A false from here on leaves *bits resized and perhaps partly filled.
  bits->resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (v[i] != '0' && v[i] != '1') return false;
    (*bits)[i] = static_cast<std::uint8_t>(v[i] - '0');
  }
  return true;
}

bool is_vector(std::string_view s, size_t n) {
  if (s.size() != n && !(s.size() == n + 1 && s.back() == '\r')) return false;
  // Eight characters at a time: '0' and '1' differ from "0" only in bit 0.
  std::uint64_t bad = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    // XOR with '0' leaves 0 or 1 for good characters; the mask drops that bit, so '2' leaves 0x02
    // behind.
    bad |= (x ^ 0x3030303030303030ULL) & 0xfefefefefefefefeULL;
  }
  for (; i < n; ++i) bad |= static_cast<unsigned char>(s[i] ^ '0') & 0xfe;
  return bad == 0;
}

}  // namespace lcs::tool
