#pragma once
// Work is never lost: the circuit on screen is kept in a recovery file of its own, rewritten
// shortly after every editing step, so that a program that dies (a crash, a kill, a power cut)
// leaves the last second of work behind for the next start to offer back.
//
// Files, all in data/recovery under the working directory (the per-user data folder when the
// program is installed):
//   run-<pid>-<start time>.txt   one per running program, in the circuit file format
//   run-<pid>-<start time>.lock  beside it, held by that program (QLockFile: the kernel's process
//                                table tells a live holder from a dead one)
//   previous.txt                 the last left-over file the user declined, or one that could not
//                                be read: one generation kept aside, never deleted unread
// A recovery file whose lock is free was left by a program that did not end normally. A normal
// end (the window closed after its question) removes the program's own file and lock.

#include <QLockFile>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace lcs {

class set;

class RecoveryKeeper final {
 public:
  // Steps are gathered for this long before the circuit is written once.
  static constexpr int kGatherMs = 300;

  // `folder` is where the recovery files live; nothing is made or locked until the first write.
  RecoveryKeeper(set& app, std::filesystem::path folder);
  ~RecoveryKeeper();
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // A step changed the circuit: it is written when the gathering timer runs out. The step only
  // starts the timer; the timer copies the circuit and a worker thread turns the copy into text
  // and writes it, so neither the step nor the event loop waits for the disk.
  void step_recorded();
  // What the timer does: copies the circuit as it is now and starts writing the copy on a worker
  // thread (after the write under way, if there is one).
  void start_write();
  // Waits for a write under way and writes a pending change now, on this thread. False when a
  // write failed (the user has been told).
  bool write_now();
  // The normal end: the own file and lock are removed and nothing more is written.
  void finish();

  // Looks for a file left by a program that did not end normally and offers it back: a yes/no
  // question (Yes restores it as Open would, the circuit then counting as unsaved; No keeps it
  // aside as previous.txt). A damaged file gets the error box and is kept aside too. Only one file
  // is handled per start, the newest; others wait for the next start.
  void offer_left_over();

  const std::filesystem::path& own_file() const { return own_file_; }
  std::filesystem::path previous_file() const { return folder_ / "previous.txt"; }
  // A change not yet on disk: gathered or being written.
  bool pending() const { return timer_.isActive() || under_way_.valid(); }

 private:
  struct Outcome {
    bool ok = true;
    std::string err;
  };
  // Takes the outcome of the write under way, waiting for it when wait is true; false when it
  // is still running.
  bool collect(bool wait, bool* ok);
  // Tells the user of a failed write, once until a write works again.
  bool report(const Outcome& o);
  void remove_own_file();
  // Makes the folder and takes the lock the first time; false with *err when that fails.
  bool prepare(std::string* err);
  // Moves a left-over file aside as previous.txt; false when it could not be moved.
  bool keep_aside(const std::filesystem::path& file);

  set& app_;
  std::filesystem::path folder_;
  std::filesystem::path own_file_;
  std::unique_ptr<QLockFile> own_lock_;
  QTimer timer_;
  // Told by the worker when its write is done, in this thread: the program sleeps while the
  // disk is slow (a write that waits seconds for its flush) rather than looking every few ms.
  QObject done_;
  std::uint64_t writes_ = 0;  // writes started, so that a late word of an older one is ignored
  std::future<Outcome> under_way_;
  bool dirty_ = false;
  bool failing_ = false;  // the last write failed and the user was told: tell once
  bool finished_ = false;
};

}  // namespace lcs
