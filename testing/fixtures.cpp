/*
 * Resolves names in steps, fixture_text through fixture_path through source_path, so
 * LCS_SOURCE_DIR is the one root.
 */
#include "fixtures.h"

#include <stdexcept>

#include "text/text_file.h"

namespace lcs::testing {

std::filesystem::path source_path(const std::filesystem::path& rel) {
  // An absolute rel would replace the root, as operator/ does for paths.
  return std::filesystem::path(LCS_SOURCE_DIR) / rel;
}

std::filesystem::path fixture_path(const std::filesystem::path& rel) {
  return source_path("tests/fixtures") / rel;
}

std::string fixture_text(const std::filesystem::path& rel) {
  const std::filesystem::path p = fixture_path(rel);
  auto text = read_whole_file(p);
  if (!text) throw std::runtime_error("fixture cannot be read: " + p.string());
  return *text;
}

}  // namespace lcs::testing
