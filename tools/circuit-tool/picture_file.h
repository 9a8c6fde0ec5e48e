#pragma once
// Pictures written the way circuit files are: complete or not at all, the old picture kept when
// the new one cannot be written.

#include <filesystem>
#include <string>

class QImage;

namespace lcs::tool {

// Encodes image as PNG in memory, checks that the encoding is whole (it ends with its IEND
// chunk), and only then replaces png with it through write_file_safely: a full disk, a file
// size limit or a kill leaves the old picture (or no file) and never a truncated one. On failure
// returns false and sets *err to the reason, naming the file where it is about the file
// ("cannot write /home/me/c17.png: No space left on device").
// A process that writes pictures should ignore SIGXFSZ, so that a file size limit is a failed
// write rather than the end of the program.
bool write_png_safely(const QImage& image, const std::filesystem::path& png, std::string* err);

}  // namespace lcs::tool
