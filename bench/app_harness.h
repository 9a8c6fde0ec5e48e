#pragma once
// The real program in-process for measuring: a private working directory with a copy of the data
// folder, dialogs that answer Yes and name the file to open or save, and the application object
// with its main window shown (offscreen unless a display is asked for).

#include <QString>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/set.h"
#include "platform/dialogs.h"

namespace lcs::bench {

// Every question answered Yes; the open and save dialogs return the path set last.
class BenchDialogs final : public Dialogs {
 public:
  QString open_path, save_path;
  int errors = 0;

  bool ask_yes_no(const QString&, const QString&) override { return true; }
  int ask_yes_no_cancel(const QString&, const QString&) override { return 1; }
  void show_info(const QString&, const QString&) override {}
  void show_error(const QString&, const QString&) override { ++errors; }
  std::optional<QString> save_file_name(const QString&, const QString&, const QString&,
                                        const QList<FileFilter>&) override {
    return save_path;
  }
  std::optional<QString> open_file_name(const QList<FileFilter>&) override { return open_path; }
  bool open_url(const QString&) override { return true; }
};

// A temporary working directory holding a copy of the data folder with both first-run flags set;
// the process works in it until it is destroyed.
class WorkDir final {
 public:
  explicit WorkDir(const std::filesystem::path& data_source);
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }
  // Writes a file in the directory; returns its absolute path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path dir_, previous_;
};

// The application, started and shown.
struct RunningApp {
  BenchDialogs dialogs;
  std::unique_ptr<set> app;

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
