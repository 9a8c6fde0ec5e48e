// The line splitter and the first-run flags parser on arbitrary bytes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto pieces = lcs::split_lines(text);
  size_t total = 0;
  for (const auto& p : pieces) total += p.size();
  // The pieces may add up to less than the input, since line ends can be dropped, but not to more;
  // even empty input must give one piece.
  if (total > size || pieces.empty()) abort();
  std::string err;
  auto flags = lcs::parse_flags(text, &err);
  if (flags) {
    if (flags->values.size() < 2) abort();
    // Formatting the parsed values and parsing them again must keep the first two.
    auto again = lcs::parse_flags(lcs::format_flags(flags->values), &err);
    if (!again || again->values[0] != flags->values[0] || again->values[1] != flags->values[1])
      abort();
  }
  lcs::is_valid_utf8(text);
  return 0;
}
