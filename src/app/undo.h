#pragma once
// Undo and redo of editing steps.
//
// A step is what one editing gesture changes: placing a gate or lamp, starting a line (at the
// rail, as a branch or at a gate output), a segment drawn with a drag and committed by its
// release, a connection to a gate input or a lamp, each erase answered Yes, and Open. Mode
// changes, run-mode toggles, Save and questions answered No are not steps; what they change
// stays as it is until the next step, undo or redo, which keeps it as part of the state at that
// point ("drift").
//
// The history is a chain of states B0, B1, ... Bn; step i leads from B(i-1) to Bi. Only the state
// at the current position is kept whole; each step keeps the difference of the model (the entries
// of each list that differ, the plain fields on both sides), of the lamp and line button colours
// and of the canvas (CanvasChanges) between its two states. So the history costs memory in
// proportion to what the steps changed, at most a circuit's worth per step, never in proportion
// to how often the canvas was painted. A step that replaces the whole circuit (Open) keeps its
// two states whole instead, shared with the position and the steps beside it: a difference would
// hold every entry of both circuits. Moving away from a position first takes the drift into the
// state there, so undo then redo gives back exactly the state before the undo.
//
// Buttons are widgets and cannot be kept in a history: undo and redo destroy the buttons that
// the state they go to lacks and make again those it has, under the same handles, with their
// commands bound as a circuit file's buttons are.

#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "circuit/model.h"
#include "platform/canvas_item_store.h"

namespace lcs {

class set;

// A colour text's place in the history's table of the texts it has met. The program sets a
// handful of fixed colours, so a button's colour costs a few bytes per state, not a string.
using ColourIndex = std::uint32_t;

// Backgrounds of the buttons whose colour changes with the circuit's values: lamps and line
// buttons, in handle order, a handle at most once. A list, not a map: a large circuit has tens of
// thousands of them, taken at both ends of every step.
using ButtonColours = std::vector<std::pair<ButtonHandle, ColourIndex>>;

// The entries of a list that differ between two versions of it, with both sizes.
template <class T>
struct ListDelta {
  size_t before_size = 0, after_size = 0;
  std::vector<std::pair<size_t, T>> before, after;
};

struct ColourDelta {
  ButtonColours before, after;
};

struct ModelDelta {
  ListDelta<GateRecord> gates[kGateKinds];
  ListDelta<LampRecord> lamps;
  ListDelta<Line> line;
  ListDelta<int> line_z;
  ListDelta<LineButtonRecord> line_B;
  // Every field that is not a list, on both sides (their lists are empty).
  CircuitModel plain_before, plain_after;
  ColourDelta colours;
};

class UndoHistory final {
 public:
  static constexpr size_t kMaxSteps = 200;
  // Besides the step count, the estimated bytes of all steps (a few steps on a very large
  // circuit could otherwise hold a lot); the newest step is always kept.
  static constexpr size_t kMaxBytes = size_t{128} << 20;

  explicit UndoHistory(set& s);
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // A press on the canvas opens a gesture: a segment committed by its release is one step with
  // the drag, from the state at the press.
  void press();

  // Undoes or redoes one step; false when there is none, or while a step is being made (a
  // question of a handler is open).
  bool undo();
  bool redo();

  // Lists of `m` equal to those of the state at the current position take the state's, which
  // the history keeps anyway: a circuit opened over itself, or over a revision of itself, is then
  // held once, not beside a copy of itself.
  void share_held_lists(CircuitModel& m) const;

  size_t undo_count() const { return position_; }
  size_t redo_count() const { return steps_.size() - position_; }
  size_t bytes() const { return bytes_; }

 private:
  friend class UndoStep;
  struct State {
    CircuitModel model;
    ButtonColours colours;
  };
  // A state is kept whole once and shared: by the current position and by the steps on either
  // side of it that replaced the whole circuit. Never changed once made (a difference is taken
  // by moving its lists aside for a moment, hence not const).
  using SharedState = std::shared_ptr<State>;
  struct Step {
    // A step that replaced the whole circuit (Open) keeps both states whole rather than every
    // entry of both as a difference: the one before is the state the history already held, so
    // the step costs one circuit, not two.
    SharedState before, after;
    ModelDelta model;  // the difference, for every other step
    CanvasChanges canvas;
    size_t bytes = 0;
    // The file the circuit belonged to on both sides (Open changes it), so that Ctrl+S after an
    // undo of Open never writes the older circuit into the file that was opened.
    std::optional<QString> file_before, file_after;
  };

  void begin(bool from_gesture, bool replaces = false);
  // Frees steps that were dropped, those of many bytes on a thread of their own.
  static constexpr size_t kReleasedAside = size_t{1} << 20;
  void release(std::vector<Step> going);
  void end(bool forced, bool from_gesture);
  // The colours of the lamps and line buttons now, as indices into colour_texts_.
  ButtonColours colours();
  ColourIndex colour_index(const QString& text);
  static size_t step_bytes(const Step& s);
  // Takes the drift since the last point into the state at the current position.
  void capture();
  void go(bool back);
  // Makes the widgets show `to`, the state the model is about to take.
  void install(const State& to);

  set& s_;
  std::deque<Step> steps_;
  size_t position_ = 0;  // steps done: steps_[position_ - 1] is the one undo takes back
  SharedState base_;     // the state at the current position
  std::optional<QString> file_at_begin_;
  size_t bytes_ = 0;
  int depth_ = 0;
  bool forced_ = false;
  bool gesture_open_ = false;
  bool replaces_ = false;  // the step being made replaces the whole circuit
  std::thread releaser_;   // freeing the last steps dropped, if any
  // Every colour text a state has held, each once; an index names the same text for the whole
  // life of the history, so a state's colours need no strings of their own.
  std::vector<QString> colour_texts_;
  QHash<QString, ColourIndex> colour_indices_;
  ColourIndex last_colour_ = 0;
};

// Marks the editing step a handler is making, from construction to destruction. Only the
// outermost scope counts. The step is kept when the circuit model changed, or when force() was
// called (a Yes to an erase question is a step even when the line was already empty); otherwise
// what the handler drew stays as drift. A gesture scope (the release) starts where the press
// opened the gesture and is kept only when forced (a segment was committed).
class UndoStep final {
 public:
  // kReplace: the step replaces the whole circuit (Open, a recovered circuit).
  enum Kind { kPlain, kGesture, kReplace };
  explicit UndoStep(set& s, Kind kind = kPlain);
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;
  void force() { forced_ = true; }
  // Ends the step before the scope does (a handler that goes on with another step).
  void finish();

 private:
  UndoHistory& h_;
  Kind kind_;
  bool forced_ = false;
  bool finished_ = false;
};

}  // namespace lcs
