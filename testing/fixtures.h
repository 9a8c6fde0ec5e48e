#pragma once
// Files of the repository that tests and the benchmark read: the test fixtures and the netlists.
// Everything a test needs is in the repository, so a file that cannot be read is a failure.

#include <filesystem>
#include <string>

namespace lcs::testing {

// A path in the source tree, e.g. source_path("circuits/iscas85/c17.bench").
std::filesystem::path source_path(const std::filesystem::path& rel);
// A path among the test fixtures (tests/fixtures), e.g. fixture_path("files/example.txt").
std::filesystem::path fixture_path(const std::filesystem::path& rel);
// What a fixture holds. Throws std::runtime_error naming the file when it cannot be read.
std::string fixture_text(const std::filesystem::path& rel);

}  // namespace lcs::testing
