#pragma once
// A test with the application object started in its own working directory (work_dir.h).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/set.h"
#include "circuit/colours.h"
#include "platform/button.h"
#include "platform/canvas_button.h"
#include "platform/canvas_widget.h"
#include "platform/main_window.h"
#include "scripted_dialogs.h"
#include "work_dir.h"

namespace lcs::testing {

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
