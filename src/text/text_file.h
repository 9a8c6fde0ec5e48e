#pragma once
// Whole-file text reading and writing, and the one line-splitting rule that the language files,
// the language list, the first-run flags and circuit files share.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lcs {

// Cuts text at LF, CR LF and lone CR. A final line break yields one more, empty, piece; an empty
// text yields one empty piece. Nothing else is removed: a byte-order mark stays in piece 0.
std::vector<std::string> split_lines(const std::string& text);

// Reads a regular file whole. Returns nullopt when it is missing, not a regular file or
// unreadable.
std::optional<std::string> read_whole_file(const std::filesystem::path& p);

// True when p names an existing regular file.
bool is_existing_file(const std::filesystem::path& p);

// Writes content to a temporary file beside p, then renames it over p, so a failure never leaves
// p truncated. Returns false and fills *err with the reason on failure; p is then unchanged.
bool write_file_atomically(const std::filesystem::path& p, const std::string& content,
                           std::string* err);

// True when text is valid UTF-8.
bool is_valid_utf8(const std::string& text);

// A decimal whole number with an optional leading "-", nothing else (no blanks).
std::optional<int> parse_int(const std::string& s);

// The first-run flags file: at least two pieces, each a whole number.
struct FirstRunFlags {
  std::vector<int> values;  // entry 0 the language flag, entry 1 the terms flag
};
// Parses start.txt. Returns nullopt and fills *err when there are fewer than two pieces or a piece
// is not a whole number.
std::optional<FirstRunFlags> parse_flags(const std::string& text, std::string* err);
// The language flag, a line break, the terms flag, no final line break.
std::string format_flags(const std::vector<int>& values);

}  // namespace lcs
