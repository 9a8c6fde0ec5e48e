#pragma once
// A private working directory for a test or a measurement: a fresh temporary folder holding a copy
// of a data folder, made the process's working directory until it is destroyed. The program reads
// `data/` under the working directory, so each user of the harness runs on its own copy and may
// spoil it freely. Tests run one per process under ctest, so changing the directory is safe.

#include <filesystem>
#include <string>

namespace lcs::testing {

// The data folder of the source tree.
std::filesystem::path source_data_dir();

class TempWorkDir {
 public:
  // Copies `data_source` (the source tree's data folder unless named) to `data/` in a new folder
  // whose name starts with `prefix`.
  explicit TempWorkDir(const std::filesystem::path& data_source = source_data_dir(),
                       const std::string& prefix = "lcs-test-");
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // Writes a file relative to the directory (creating folders); returns its absolute path.
  std::filesystem::path write(const std::filesystem::path& rel, const std::string& content) const;
  // What a file relative to the directory holds; "" when it cannot be read.
  std::string read(const std::filesystem::path& rel) const;
  // Both first-run flags set, so start-up goes straight to the main window.
  void skip_first_run() const { write("data/system/start.txt", "1\n1"); }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

}  // namespace lcs::testing
