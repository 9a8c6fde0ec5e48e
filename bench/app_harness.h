#pragma once
// The real program in-process for measuring: the application object with its main window shown
// (offscreen unless a display is asked for), run in the harness's private working directory
// (work_dir.h) with dialogs that answer by themselves (answering_dialogs.h).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "answering_dialogs.h"
#include "app/set.h"
#include "work_dir.h"

namespace lcs::bench {

// The application, started and shown.
struct RunningApp {
  testing::AnsweringDialogs dialogs;
  std::unique_ptr<set> app;

  RunningApp() = default;
  // Ends as a closed window does: the recovery file goes, so the next program started in the same
  // folder does not offer this one's circuit back (and open it before its own first Open).
  ~RunningApp();
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  // Start-up up to the event loop, then the window shown and painted once.
  bool start();
  // Open through the Open command (question answered Yes).
  bool open(const std::filesystem::path& file);
  bool save(const std::filesystem::path& file);
  // Run mode on (the Run button).
  void run();
  // A left press on the line button of input line k, then the frame it asks for painted.
  void toggle(int k);
  // Delivers posted events: deferred deletions, the canvas's update and the paint it asks for.
  static void settle();
};

// Resident memory of this process, bytes.
std::size_t resident_bytes();
// Peak resident memory of this process, bytes.
std::size_t peak_resident_bytes();

}  // namespace lcs::bench
