// The Save and Open commands: the question, the file dialogs, and applying a file that has been
// read and checked whole to the widgets.

#include <sys/stat.h>
#include <tsl/robin_set.h>

#include <QDir>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/data_folder.h"
#include "app/set.h"
#include "app/undo.h"
#include "circuit/colours.h"
#include "circuit/line_geometry.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"
#include "platform/canvas_widget.h"
#include "platform/dialogs.h"
#include "text/text_file.h"

namespace lcs {

namespace {

// Rows are written with the platform's text line ending.
#ifdef _WIN32
constexpr const char* kRowBreak = "\r\n";
#else
constexpr const char* kRowBreak = "\n";
#endif

// How much of a path, a row or a reason a box shows.
constexpr size_t kShownPathChars = 160;
constexpr size_t kShownRowChars = 60;
constexpr size_t kShownReasonChars = 300;

std::filesystem::path to_path(const QString& s) {
#ifdef _WIN32
  return std::filesystem::path(s.toStdWString());
#else
  return std::filesystem::path(s.toStdString());
#endif
}

// The rectangle of a segment as the item store keys it: its corners as drawn.
struct SegmentRect {
  int x1, y1, x2, y2;
  bool operator==(const SegmentRect&) const = default;
};
struct SegmentRectHash {
  size_t operator()(const SegmentRect& r) const {
    std::uint64_t h = static_cast<std::uint32_t>(r.x1);
    for (int v : {r.y1, r.x2, r.y2})
      h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
// Open addressing: a set of tens of thousands of rectangles, built and searched once per Open.
using SegmentRects = tsl::robin_set<SegmentRect, SegmentRectHash>;

// The rectangles of every complete segment of these lines, as the line painting draws them.
SegmentRects segment_rects(const std::vector<Line>& lines) {
  SegmentRects out;
  size_t n = 0;
  for (const Line& l : lines) n += l.size() / 4;
  out.reserve(n);
  for (const Line& l : lines)
    for (size_t i = 0; i + 4 <= l.size(); i += 4) out.insert({l[i], l[i + 1], l[i + 2], l[i + 3]});
  return out;
}

// Removes the circuit on screen. The picture left behind is the one that erasing every line in
// turn would leave: erasing line k paints its segments in the canvas background and then
// repaints lines k + 1 .. N and the rails, but each of those is painted over again when its own
// turn comes, so what stays visible is every old segment in the background colour with the rails
// on top. Painting exactly that costs one item per segment instead of lines x segments.
//
// A segment of the circuit coming next (`next`) is painted over in the line colour as soon as that
// circuit is shown, and that new item supersedes the background one of the same rectangle, which
// no one ever sees. So those are left out: the store ends holding exactly the same items in the
// same order, and opening a circuit over itself (or over a revision of it) paints half as much.
void clear_circuit(set& s, const std::vector<Line>& next) {
  // Read only: the lists may be shared with the undo history, and a write would copy them.
  const CircuitModel& m = s.model;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      if (g.button != kNoButton) s.destroy_button(g.button);
  for (const LampRecord& l : m.butH)
    if (l.button != kNoButton) s.destroy_button(l.button);
  // A line the next circuit has unchanged at its place is redrawn whole. The set of the next
  // circuit's segments, as large as the circuit, is made only for the lines that are not.
  auto kept = [&](size_t k) { return k < next.size() && m.line[k] == next[k]; };
  SegmentRects redrawn;
  for (size_t k = 0; k < m.line.size(); ++k)
    if (!kept(k)) {
      redrawn = segment_rects(next);
      break;
    }
  const ItemColour background(kCanvasBackground.toStdString());
  for (size_t k = 0; k < m.line.size(); ++k) {
    if (kept(k)) continue;
    const Line& l = m.line[k];
    for (size_t i = 0; i + 4 <= l.size(); i += 4)
      if (redrawn.count(SegmentRect{l[i], l[i + 1], l[i + 2], l[i + 3]}) == 0)
        s.can1->store().add(l[i], l[i + 1], l[i + 2], l[i + 3], background);
  }
  for (const LineButtonRecord& b : m.line_B)
    if (!b.empty()) s.destroy_button(b.button);
  if (!m.line_z.empty()) s.draw_rails();
  // The rubber band item stays on the canvas; only its handle is forgotten.
  s.model.reset();
}

// Builds the widgets of a circuit read from a file and makes it the current circuit.
void install_circuit(set& s, CircuitModel&& read) {
  CircuitModel& m = s.model;
  for (GateKind k : kAllGateKinds) {
    GateList& list = m.gates(k);
    for (const GateRecord& g : read.gates(k)) {
      const int n = static_cast<int>(list.size());
      GateRecord r = g;
      if (r.button == kPendingButton) r.button = s.make_gate_button(k, n, r.x, r.y);
      list.push_back(r);
    }
    m.counter(k) = read.counter(k);
  }
  for (const LampRecord& l : read.butH) {
    const int n = static_cast<int>(m.butH.size());
    LampRecord r = l;
    if (r.button == kPendingButton) r.button = s.make_lamp_button(n, r.x, r.y);
    m.butH.push_back(r);
  }
  m.Rh = read.Rh;
  m.line = std::move(read.line);
  m.line_z.assign(m.line.size(), 0);
  for (const LineButtonRecord& b : read.line_B) {
    LineButtonRecord r = b;
    // The stored y is the button's centre, used unchanged, so it keeps its place across saves.
    if (r.button == kPendingButton) r.button = s.make_line_button(r.label, r.y);
    r.x = kLineButtonX;
    m.line_B.push_back(r);
  }
  m.line_N = read.line_N;
  m.line_N2 = 0;
}

}  // namespace

void set::fairu() {
  mode_reset(nullptr);
  ask_and_save();
}

void set::ask_and_save() {
  if (dialogs().ask_yes_no(text(Text::Confirm), text(Text::SaveQuestion))) hozon_t();
}

void set::open() {
  mode_reset(nullptr);
  if (dialogs().ask_yes_no(text(Text::Confirm), text(Text::OpenQuestion))) open_f();
}

void set::set_examples_folder(const std::filesystem::path& folder) {
  examples_folder_ = std::filesystem::absolute(folder);
}

bool set::in_examples_folder(const std::filesystem::path& file) const {
  std::error_code ec;
  const auto folder = std::filesystem::weakly_canonical(examples_folder_, ec);
  if (ec) return false;
  const auto path = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  if (is_inside(path, folder)) return true;
  // Another name of an example's file (a hard link) is the example too: the file's identity,
  // its device and inode, against every file of the folder.
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return false;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st;
    if (::stat(it->path().c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      return true;
  }
  return false;
}

void set::hozon_t() {
  // An example is saved as the user's own circuit, starting in the home folder: the examples
  // folder is the program's, and installed it is not the user's to write.
  const QString initial =
      circuit_is_example ? QDir::home().filePath("work") : QStringLiteral("work");
  auto path = dialogs().save_file_name("file dialog test", initial, "txt",
                                       {{"Text", "*.txt"}, {"Markdown", "*.md"}});
  if (path) save_to(*path);
}

// A student saves often while building: the mode, the palette choice, run mode and an open line
// all stay as they were, so the next click goes on where the last one left off. The file holds
// none of them, so what is written does not depend on them.
void set::save_current() {
  if (current_file_)
    save_to(*current_file_);
  else
    ask_and_save();
}

std::string set::circuit_file_text() const {
  return write_circuit_file(model, &button_file_id, kRowBreak);
}

bool set::save_to(const QString& path) {
  if (in_examples_folder(to_path(path))) {
    // Nothing is written over the shipped examples, even where the folder is writable.
    dialogs().show_error(text(Text::Error), text(Text::SaveFailed));
    return false;
  }
  FileWriteResult written;
  try {
    // Through links to the file itself, keeping its owner, mode and other names; a failed or
    // interrupted save never costs the previous copy. The text goes to the file as it is made,
    // piece by piece: a circuit at the limits is tens of megabytes of text.
    written = write_file_safely(to_path(path), [this](const TextSink& sink) {
      return write_circuit_file(model, &button_file_id, kRowBreak, sink);
    });
  } catch (const std::exception& e) {
    written.error = e.what();
  }
  if (written.ok()) {
    mark_saved();
    circuit_is_example = false;
    current_file_ = path;
    return true;
  }
  const QString file = QString::fromStdString(quote_for_message(
      written.target.empty() ? to_path(path).string() : written.target.string(), kShownPathChars));
  QString why;
  switch (written.status) {
    case FileWriteResult::Status::ReadOnly:
      why = text(Text::ReadOnly).arg(file);
      break;
    case FileWriteResult::Status::LinkLoop:
    case FileWriteResult::Status::DanglingLink:
      why = text(Text::BrokenLink)
                .arg(QString::fromStdString(
                    quote_for_message(to_path(path).string(), kShownPathChars)));
      break;
    default:
      why = QString::fromStdString(quote_for_message(written.error, kShownReasonChars));
      why = why.mid(1, why.size() - 2);  // the reason is ours; only its content needed escaping
  }
  dialogs().show_error(text(Text::Error), text(Text::SaveFailed) + "\n" + why);
  return false;
}

void set::apply_circuit(CircuitModel read) {
  // A circuit opened over itself or over a revision of itself: what it shares with the one on
  // screen is kept once, in the undo history, not twice.
  history().share_held_lists(read);
  clear_circuit(*this, read.line);
  install_circuit(*this, std::move(read));
  // Files written by this program end with "<end>" whenever they hold lines; a file that
  // stops right after its line count still has its lines shown.
  if (!model.line.empty()) canvas(CanvasRedraw::Lines);
}

void set::open_f() {
  auto path = dialogs().open_file_name({{"Text", "*.txt"}});
  if (!path) return;
  // Opening is one step: undo brings back the circuit that was on screen.
  UndoStep step(*this, UndoStep::kReplace);
  const QString file =
      QString::fromStdString(quote_for_message(to_path(*path).string(), kShownPathChars));
  auto refuse = [&](const QString& why) {
    dialogs().show_error(text(Text::Error), text(Text::NotOpened).arg(file) + "\n" + why);
  };
  try {
    // The whole file is read and checked before the circuit on screen is touched: a file that
    // cannot be read, or is not a good circuit file, leaves the circuit as it was.
    // A save over it that was cut off halfway is finished first: the old text goes back.
    finish_interrupted_save(to_path(*path), nullptr);
    FileReadResult content = read_regular_file(to_path(*path), kMaxCircuitFileBytes);
    if (content.status == FileReadResult::Status::TooLarge) {
      refuse(text(Text::TooLarge).arg(kMaxCircuitFileBytes >> 20));
      return;
    }
    if (!content.ok()) {
      refuse(text(Text::Unreadable));
      return;
    }
    CircuitFileReadResult r = parse_circuit_file(content.content);
    // The text is not needed once it has been read, unless to show a damaged row: it goes
    // before the circuit's buttons and lines are made.
    if (r.ok) std::string().swap(content.content);
    if (!r.ok) {
      // The first problem, as circuit-tool check reports it: its row, what the row holds, why.
      const FileProblem& first = r.problems.front();
      if (!r.has_begin) {
        refuse(text(Text::NotACircuit));
      } else if (first.row > 0) {
        refuse(text(Text::DamagedRow)
                   .arg(first.row)
                   .arg(QString::fromStdString(quote_for_message(
                       row_of_text(content.content, first.row), kShownRowChars))) +
               "\n" + QString::fromStdString(first.message));
      } else {
        refuse(QString::fromStdString(first.message));
      }
      return;
    }
    apply_circuit(std::move(r.model));
    mark_saved();
    circuit_is_example = in_examples_folder(to_path(*path));
    // An example is never saved over without the dialog: Ctrl+S asks for a file of the user's.
    if (circuit_is_example)
      current_file_.reset();
    else
      current_file_ = *path;
  } catch (const std::exception&) {
    refuse(text(Text::Unreadable));
  }
}

}  // namespace lcs
