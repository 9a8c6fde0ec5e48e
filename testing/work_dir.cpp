/*
 * Sets up and tears down a temporary working directory: the constructor saves the old directory,
 * fills the new folder and enters it, the destructor undoes this, and reads and writes go through
 * the stored path.
 */
#include "work_dir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace lcs::testing {

std::filesystem::path source_data_dir() { return LCS_SOURCE_DATA_DIR; }

TempWorkDir::TempWorkDir(const std::filesystem::path& data_source, const std::string& prefix) {
  previous_ = std::filesystem::current_path();
  std::random_device rd;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory reports whether it made the folder, so two processes never share one.
  do {
    dir_ = base / (prefix + std::to_string(rd()));
  } while (!std::filesystem::create_directory(dir_));
  std::filesystem::copy(data_source, dir_ / "data", std::filesystem::copy_options::recursive);
  // Entered only after the copy, so a relative `data_source` still resolves against the previous
  // directory.
  std::filesystem::current_path(dir_);
}

TempWorkDir::~TempWorkDir() {
  // With an error code these calls report failure without throwing out of the destructor.
  std::error_code ec;
  // Leave first: some platforms refuse to remove the current directory.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path TempWorkDir::write(const std::filesystem::path& rel,
                                         const std::string& content) const {
  const std::filesystem::path p = dir_ / rel;
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the content is flushed before the
  // path is returned.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
  return p;
}

std::string TempWorkDir::read(const std::filesystem::path& rel) const {
  // An absolute `rel` replaces `dir_` in the join.
  std::ifstream in(dir_ / rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace lcs::testing
