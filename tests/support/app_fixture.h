#pragma once
// A fresh working directory with a copy of the data folder, and the application object in it.
// Each test runs in its own process under ctest, so changing the working directory is safe.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/set.h"
#include "scripted_dialogs.h"

namespace lcs::testing {

// The data folder of the source tree, copied into every test's directory.
std::filesystem::path source_data_dir();

class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }
  // Writes a file relative to the working directory (creating folders).
  void write(const std::filesystem::path& rel, const std::string& content) const;
  std::string read(const std::filesystem::path& rel) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// A test with its own data folder (first-run flags 1 1 unless a test changes them before
// start_app) and the application object.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes start.txt.
  void set_flags(const std::string& content) { work.write("data/system/start.txt", content); }
  // Constructs the application object (start-up up to the event loop).
  set& start_app();

  // Colour shown on the canvas at a canvas point; "" for the background.
  std::string colour_at(int x, int y) const;

  TempWorkDir work;
  ScriptedDialogs dialogs;
  std::unique_ptr<set> app;
};

}  // namespace lcs::testing
