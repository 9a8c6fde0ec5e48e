// The recovery file: written a moment after each editing step, offered back at the next start
// when the program that wrote it did not end normally.

#include "app/recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "app/set.h"
#include "app/undo.h"
#include "files/circuit_file.h"
#include "platform/dialogs.h"
#include "text/text_file.h"

namespace lcs {

namespace {

const char* const kEndRow = "<end>";

QString qt_path(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

std::filesystem::path lock_of(std::filesystem::path file) {
  return file.replace_extension(".lock");
}

// Nothing a user could miss: no gate, lamp or line, not even an erased one.
bool holds_nothing(const CircuitModel& m) {
  for (GateKind k : kAllGateKinds)
    if (!m.gates(k).empty()) return false;
  return m.butH.empty() && m.line.empty() && m.line_B.empty();
}

// The lines of a circuit packed for the writer's thread, in one block of 16-bit words: each
// line's length in two words, then each of its numbers as the difference from the number two
// places before it (x from x, y from y; the first two from 0), or, where that does not fit in a
// word, an escape word and the number itself in two. Segments are short, so nearly every number
// takes one word: half the lines' own memory, one allocation instead of one per line, and made
// faster than the copy of the lines it replaces.
class PackedLines {
 public:
  explicit PackedLines(const std::vector<Line>& lines) : count_(lines.size()) {
    // Sized once for a word per number; each escape, rare, makes room for its two words.
    size_t size = 0;
    for (const Line& l : lines) size += 2 + l.size();
    words_.resize(size);
    size_t at = 0;
    for (const Line& l : lines) {
      at = put32(at, static_cast<std::uint32_t>(l.size()));
      for (size_t k = 0; k < l.size(); ++k) {
        const std::int64_t d = std::int64_t{l[k]} - (k >= 2 ? l[k - 2] : 0);
        if (d > kEscape && d <= std::numeric_limits<std::int16_t>::max()) {
          words_[at++] = static_cast<std::int16_t>(d);
        } else {
          words_.resize(words_.size() + 2);
          words_[at++] = kEscape;
          at = put32(at, static_cast<std::uint32_t>(l[k]));
        }
      }
    }
  }
  size_t size() const { return count_; }

  // Unpacks the lines one after the other, each into the one buffer.
  class Reader {
   public:
    explicit Reader(const PackedLines& p) : at_(p.words_.data()) {}
    const Line& next() {
      line_.resize(get32());
      for (size_t k = 0; k < line_.size(); ++k) {
        const std::int16_t w = *at_++;
        line_[k] = w == kEscape ? static_cast<int>(get32())
                                : static_cast<int>((k >= 2 ? line_[k - 2] : 0) + std::int64_t{w});
      }
      return line_;
    }

   private:
    std::uint32_t get32() {
      const auto lo = static_cast<std::uint16_t>(*at_++);
      const auto hi = static_cast<std::uint16_t>(*at_++);
      return lo | (std::uint32_t{hi} << 16);
    }
    const std::int16_t* at_;
    Line line_;
  };

 private:
  static constexpr std::int16_t kEscape = std::numeric_limits<std::int16_t>::min();
  size_t put32(size_t at, std::uint32_t v) {
    words_[at++] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xffffu));
    words_[at++] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v >> 16));
    return at;
  }
  size_t count_;
  std::vector<std::int16_t> words_;
};

// What the writer's thread gets: the circuit, its lines either shared or packed apart. Made on
// the event loop's thread and then owned by the task alone.
struct CircuitCopy {
  CircuitModel records;
  std::optional<PackedLines> lines;  // when the records hold no lines of their own
};

CircuitCopy copy_for_writing(const CircuitModel& m) {
  // Lines the undo history holds too are never written in place: the copy shares them. Lines
  // only the model holds (changed since the last step) are packed.
  if (m.line.holders() > 1) return CircuitCopy{copy_for_reader(m), std::nullopt};
  return CircuitCopy{copy_for_reader(m, false), PackedLines(m.line)};
}

// A file the writer finished ends with "<end>": the writer leaves that row out of a circuit
// without lines, where the format allows it, so it is added there. A file cut short anywhere
// then lacks it, even where the rows before the cut would read as a smaller circuit.
bool write_complete(const CircuitModel& m, size_t line_count, const LineSource& line,
                    const TextSink& sink) {
  const std::string_view end = kEndRow;
  // The last bytes given, to see whether the text ended with the row.
  std::string tail;
  const bool ok =
      write_circuit_file(m, line_count, line, &button_file_id, "\n", [&](std::string_view piece) {
        tail.append(piece.substr(piece.size() - std::min(piece.size(), end.size())));
        if (tail.size() > end.size()) tail.erase(0, tail.size() - end.size());
        return sink(piece);
      });
  if (!ok) return false;
  return tail == end || sink(end);
}

struct Written {
  bool ok = true;
  std::string err;
};

// Turns the circuit into the file's text and writes it, piece by piece.
Written write_text(const std::filesystem::path& file, const CircuitModel& m, size_t line_count,
                   const LineSource& line) {
  Written w;
  try {
    w.ok = write_file_atomically(
        file, [&](const TextSink& sink) { return write_complete(m, line_count, line, sink); },
        &w.err);
  } catch (const std::exception& e) {
    w = {false, e.what()};
  }
  return w;
}

Written write_text(const std::filesystem::path& file, const CircuitModel& m) {
  return write_text(file, m, m.line.size(), [&m](size_t k) -> const Line& { return m.line[k]; });
}

// The same from a copy; runs on a worker thread, so it touches nothing but the copy. A save
// written in place reads the text twice (once for its hash), so each pass unpacks from the start.
Written write_text(const std::filesystem::path& file, const CircuitCopy& c) {
  if (!c.lines) return write_text(file, c.records);
  std::optional<PackedLines::Reader> reader;
  return write_text(file, c.records, c.lines->size(), [&](size_t k) -> const Line& {
    if (k == 0) reader.emplace(*c.lines);
    return reader->next();
  });
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(set& app, std::filesystem::path folder)
    : app_(app), folder_(std::move(folder)) {
  const std::string stem = "run-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                           std::to_string(QDateTime::currentMSecsSinceEpoch());
  own_file_ = folder_ / (stem + ".txt");
  timer_.setSingleShot(true);
  timer_.setInterval(kGatherMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { start_write(); });
}

// Not a normal end (a test or a caller dropping the object): the file stays for the next start,
// and the lock goes with this object, as it goes with a process that dies.
RecoveryKeeper::~RecoveryKeeper() {
  if (under_way_.valid()) under_way_.wait();
}

void RecoveryKeeper::step_recorded() {
  if (finished_) return;
  dirty_ = true;
  // The first step of a burst starts the timer; later ones ride on it, so a write follows the
  // first step of a burst by at most kGatherMs, and never lands on a step's own path.
  if (!timer_.isActive()) timer_.start();
}

void RecoveryKeeper::start_write() {
  if (finished_ || !dirty_) return;
  // One write at a time, so an older circuit never lands over a newer one: this one follows.
  if (under_way_.valid()) {
    timer_.start();
    return;
  }
  dirty_ = false;
  std::string err;
  if (holds_nothing(app_.model)) {
    remove_own_file();
    return;
  }
  if (!prepare(&err)) {
    report({false, err});
    return;
  }
  const std::uint64_t id = ++writes_;
  under_way_ = std::async(std::launch::async,
                          [this, id, file = own_file_, copy = copy_for_writing(app_.model)] {
                            const Written w = write_text(file, copy);
                            // The word is queued to the event loop; it is dropped with done_ if the
                            // keeper goes first (its destructor waits for this task, so the word is
                            // always queued before that).
                            QMetaObject::invokeMethod(
                                &done_,
                                [this, id] {
                                  bool ok = true;
                                  // The task returns right after queueing the word, so the wait is
                                  // at most that long.
                                  if (id == writes_) collect(true, &ok);
                                },
                                Qt::QueuedConnection);
                            return Outcome{w.ok, w.err};
                          });
}

bool RecoveryKeeper::collect(bool wait, bool* ok) {
  *ok = true;
  if (!under_way_.valid()) return true;
  if (!wait && under_way_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return false;
  *ok = report(under_way_.get());
  return true;
}

bool RecoveryKeeper::report(const Outcome& o) {
  if (o.ok) {
    failing_ = false;
    return true;
  }
  // The changes stay unwritten: the next step tries again. The user hears of it once, not at
  // every step, until a write works again.
  if (!failing_) {
    failing_ = true;
    app_.dialogs().show_error(app_.text(Text::Error), app_.text(Text::RecoveryNotKept) + "\n\n" +
                                                          QString::fromStdString(o.err));
  }
  return false;
}

bool RecoveryKeeper::write_now() {
  timer_.stop();
  bool ok = true;
  collect(true, &ok);
  if (finished_ || !dirty_) return ok;
  dirty_ = false;
  Outcome o;
  if (holds_nothing(app_.model)) {
    remove_own_file();
  } else if (prepare(&o.err)) {
    const Written w = write_text(own_file_, app_.model);
    o = {w.ok, w.err};
  } else {
    o.ok = false;
  }
  return report(o) && ok;
}

void RecoveryKeeper::remove_own_file() {
  std::error_code ec;
  // Nothing to recover: no file, so the next start asks nothing.
  std::filesystem::remove(own_file_, ec);
}

bool RecoveryKeeper::prepare(std::string* err) {
  if (own_lock_) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    *err = "cannot make the folder " + folder_.string() + ": " + ec.message();
    return false;
  }
  auto lock = std::make_unique<QLockFile>(qt_path(lock_of(own_file_)));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    *err = "cannot create " + lock_of(own_file_).string();
    return false;
  }
  own_lock_ = std::move(lock);
  return true;
}

void RecoveryKeeper::finish() {
  timer_.stop();
  // A write under way ends first, or it could leave the file behind after the normal end.
  if (under_way_.valid()) under_way_.get();
  finished_ = true;
  std::error_code ec;
  // The file goes before its lock, so a program starting meanwhile never takes a live file for
  // a left-over one.
  std::filesystem::remove(own_file_, ec);
  own_lock_.reset();
}

bool RecoveryKeeper::keep_aside(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(file, previous_file(), ec);
  return !ec;
}

void RecoveryKeeper::offer_left_over() {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
  for (auto it = std::filesystem::directory_iterator(folder_, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    const std::string name = p.filename().string();
    if (name.rfind("run-", 0) != 0 || p.stem() == own_file_.stem()) continue;
    std::error_code e;
    if (p.extension() == ".lock" &&
        !std::filesystem::exists(std::filesystem::path(p).replace_extension(".txt"), e)) {
      // The lock of a program that died with nothing to recover: taking it removes it.
      QLockFile stale(qt_path(p));
      stale.setStaleLockTime(0);
      stale.tryLock(0);
      continue;
    }
    if (p.extension() != ".txt") continue;
    if (!it->is_regular_file(e)) continue;
    found.emplace_back(std::filesystem::last_write_time(p, e), p);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });

  for (const auto& entry : found) {
    const std::filesystem::path& file = entry.second;
    // Only a file whose program is gone counts: a live program holds its lock. The lock is held
    // here while the file is dealt with, so a third program starting meanwhile leaves it alone.
    QLockFile lock(qt_path(lock_of(file)));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) continue;
    // Its program may have ended normally between the listing and the lock.
    if (!is_existing_file(file)) continue;

    auto content = read_whole_file(file);
    CircuitFileReadResult r;
    if (content) r = parse_circuit_file(*content);
    // Read: the text goes before the circuit's buttons and lines are made.
    const bool read = content.has_value();
    content.reset();
    if (!read || !r.ok || !r.has_end) {
      // Refused like a damaged circuit file, and kept for whoever wants to look at it.
      const bool kept = keep_aside(file);
      app_.dialogs().show_error(
          app_.text(Text::Error),
          app_.text(Text::RecoveryDamaged).arg(qt_path(kept ? previous_file() : file)));
      return;
    }
    if (holds_nothing(r.model)) {
      std::filesystem::remove(file, ec);
      continue;
    }
    if (!app_.dialogs().ask_yes_no(app_.text(Text::RestoreTitle),
                                   app_.text(Text::RestoreQuestion))) {
      keep_aside(file);
      return;
    }
    {
      // As Open: one step, which undo takes back to the empty canvas.
      UndoStep step(app_, UndoStep::kReplace);
      app_.apply_circuit(std::move(r.model));
    }
    // The circuit now lives in this program's own file; the left-over one goes only once that
    // holds it.
    if (write_now() && is_existing_file(own_file_))
      std::filesystem::remove(file, ec);
    else
      keep_aside(file);
    return;
  }
}

}  // namespace lcs
