// Undo and redo of editing steps: the history, the step scopes the handlers open, and the keys.

#include "app/undo.h"

#include <QKeySequence>
#include <QShortcut>
#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "app/recovery.h"
#include "app/set.h"
#include "platform/button.h"
#include "platform/canvas_widget.h"

namespace lcs {

namespace {

// ---- Model differences.

// The lists of a model, moved out so that the rest can be copied cheaply.
struct Lists {
  GateList gates[kGateKinds];
  SharedList<LampRecord> butH;
  SharedList<Line> line;
  SharedList<int> line_z;
  SharedList<LineButtonRecord> line_B;
};

Lists take_lists(CircuitModel& m) {
  Lists l;
  for (GateKind k : kAllGateKinds) l.gates[index_of(k)] = std::exchange(m.gates(k), {});
  l.butH = std::exchange(m.butH, {});
  l.line = std::exchange(m.line, {});
  l.line_z = std::exchange(m.line_z, {});
  l.line_B = std::exchange(m.line_B, {});
  return l;
}

void put_lists(CircuitModel& m, Lists&& l) {
  for (GateKind k : kAllGateKinds) m.gates(k) = std::move(l.gates[index_of(k)]);
  m.butH = std::move(l.butH);
  m.line = std::move(l.line);
  m.line_z = std::move(l.line_z);
  m.line_B = std::move(l.line_B);
}

// Every field but the lists. Whatever is added to the model later is kept here without a change.
CircuitModel plain_fields(CircuitModel& m) {
  Lists l = take_lists(m);
  CircuitModel plain = m;
  put_lists(m, std::move(l));
  return plain;
}

void set_plain_fields(CircuitModel& m, const CircuitModel& plain) {
  Lists l = take_lists(m);
  m = plain;
  put_lists(m, std::move(l));
}

template <class T>
ListDelta<T> diff_list(const SharedList<T>& a, const SharedList<T>& b) {
  ListDelta<T> d;
  d.before_size = a.size();
  d.after_size = b.size();
  if (a.shares_with(b)) return d;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const bool in_a = i < a.size(), in_b = i < b.size();
    if (in_a && in_b && a[i] == b[i]) continue;
    if (in_a) d.before.emplace_back(i, a[i]);
    if (in_b) d.after.emplace_back(i, b[i]);
  }
  return d;
}

template <class T>
void apply_list(SharedList<T>& v, const ListDelta<T>& d, bool forward) {
  v.resize(forward ? d.after_size : d.before_size);
  const auto& entries = forward ? d.after : d.before;
  if (entries.empty()) return;
  std::vector<T>& own = v.edit();
  for (const auto& [i, x] : entries) own[i] = x;
}

bool by_handle(const ButtonColours::value_type& a, const ButtonColours::value_type& b) {
  return a.first < b.first;
}

// Both lists in handle order: the entries of each that the other lacks or holds in another colour.
ColourDelta diff_colours(const ButtonColours& a, const ButtonColours& b) {
  ColourDelta d;
  auto i = a.begin(), j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && i->first < j->first)) {
      d.before.push_back(*i++);
    } else if (i == a.end() || j->first < i->first) {
      d.after.push_back(*j++);
    } else {
      if (i->second != j->second) {
        d.before.push_back(*i);
        d.after.push_back(*j);
      }
      ++i, ++j;
    }
  }
  return d;
}

// The entries going are taken out and the ones coming put in (both in handle order), keeping
// the list in handle order.
void apply_colours(ButtonColours& m, const ColourDelta& d, bool forward) {
  const auto& going = forward ? d.before : d.after;
  const auto& coming = forward ? d.after : d.before;
  ButtonColours out;
  out.reserve(m.size() + coming.size());
  auto g = going.begin();
  auto c = coming.begin();
  for (const auto& e : m) {
    while (g != going.end() && g->first < e.first) ++g;
    if (g != going.end() && g->first == e.first) continue;
    while (c != coming.end() && c->first < e.first) out.push_back(*c++);
    if (c != coming.end() && c->first == e.first) continue;  // comes again in its new colour
    out.push_back(e);
  }
  while (c != coming.end()) out.push_back(*c++);
  m = std::move(out);
}

ModelDelta diff_models(CircuitModel& a, const ButtonColours& ca, CircuitModel& b,
                       const ButtonColours& cb) {
  ModelDelta d;
  for (GateKind k : kAllGateKinds) d.gates[index_of(k)] = diff_list(a.gates(k), b.gates(k));
  d.lamps = diff_list(a.butH, b.butH);
  d.line = diff_list(a.line, b.line);
  d.line_z = diff_list(a.line_z, b.line_z);
  d.line_B = diff_list(a.line_B, b.line_B);
  d.plain_before = plain_fields(a);
  d.plain_after = plain_fields(b);
  d.colours = diff_colours(ca, cb);
  return d;
}

void apply_model(CircuitModel& m, ButtonColours& c, const ModelDelta& d, bool forward) {
  for (GateKind k : kAllGateKinds) apply_list(m.gates(k), d.gates[index_of(k)], forward);
  apply_list(m.butH, d.lamps, forward);
  apply_list(m.line, d.line, forward);
  apply_list(m.line_z, d.line_z, forward);
  apply_list(m.line_B, d.line_B, forward);
  set_plain_fields(m, forward ? d.plain_after : d.plain_before);
  apply_colours(c, d.colours, forward);
}

// ---- Memory estimates.

template <class T>
size_t list_bytes(const ListDelta<T>& d) {
  return (d.before.size() + d.after.size()) * (sizeof(size_t) + sizeof(T));
}

size_t list_bytes(const ListDelta<Line>& d) {
  size_t n = (d.before.size() + d.after.size()) * (sizeof(size_t) + sizeof(Line));
  for (const auto& e : d.before) n += e.second.size() * sizeof(int);
  for (const auto& e : d.after) n += e.second.size() * sizeof(int);
  return n;
}

size_t delta_bytes(const ModelDelta& d) {
  size_t n = sizeof(ModelDelta) + list_bytes(d.lamps) + list_bytes(d.line) + list_bytes(d.line_z) +
             list_bytes(d.line_B);
  for (const auto& g : d.gates) n += list_bytes(g);
  n += (d.colours.before.size() + d.colours.after.size()) * sizeof(ButtonColours::value_type);
  return n;
}

size_t state_bytes(const CircuitModel& m, const ButtonColours& c) {
  size_t n = sizeof(CircuitModel) + m.butH.size() * sizeof(LampRecord) +
             m.line.size() * sizeof(Line) + m.line_z.size() * sizeof(int) +
             m.line_B.size() * sizeof(LineButtonRecord) +
             c.size() * sizeof(ButtonColours::value_type);
  for (GateKind k : kAllGateKinds) n += m.gates(k).size() * sizeof(GateRecord);
  for (const Line& l : m.line) n += l.size() * sizeof(int);
  return n;
}

// An item in a list; its colour text is short enough to live inside it.
size_t canvas_bytes(const CanvasChanges& c) { return c.size() * sizeof(CanvasItem); }

void share_equal_lists(CircuitModel& m, const CircuitModel& held) {
  auto share = [](auto& list, const auto& other) {
    if (!list.shares_with(other) && list == other) list = other;
  };
  for (GateKind k : kAllGateKinds) share(m.gates(k), held.gates(k));
  share(m.butH, held.butH);
  share(m.line, held.line);
  share(m.line_z, held.line_z);
  share(m.line_B, held.line_B);
}

std::vector<ButtonHandle> button_handles(const CircuitModel& m) {
  std::vector<ButtonHandle> hs;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      if (g.button != kNoButton) hs.push_back(g.button);
  for (const LampRecord& l : m.butH)
    if (l.button != kNoButton) hs.push_back(l.button);
  for (const LineButtonRecord& b : m.line_B)
    if (!b.empty()) hs.push_back(b.button);
  return hs;
}

}  // namespace

// ---- The history.

UndoHistory::UndoHistory(set& s) : s_(s) {
  if (s_.can1) s_.can1->store().set_recording(true);
  base_ = std::make_shared<State>(State{s_.model, colours()});
}

size_t UndoHistory::step_bytes(const Step& s) {
  const size_t canvas = canvas_bytes(s.canvas);
  if (s.after)
    return canvas + state_bytes(s.before->model, s.before->colours) +
           state_bytes(s.after->model, s.after->colours);
  return canvas + delta_bytes(s.model);
}

void UndoHistory::share_held_lists(CircuitModel& m) const { share_equal_lists(m, base_->model); }

ColourIndex UndoHistory::colour_index(const QString& text) {
  // Buttons of one colour mostly share one text, so the last one found is tried first.
  if (!colour_texts_.empty()) {
    const QString& last = colour_texts_[last_colour_];
    if (last.constData() == text.constData() && last.size() == text.size()) return last_colour_;
  }
  auto it = colour_indices_.constFind(text);
  if (it == colour_indices_.constEnd()) {
    it = colour_indices_.insert(text, static_cast<ColourIndex>(colour_texts_.size()));
    colour_texts_.push_back(text);
  }
  last_colour_ = *it;
  return last_colour_;
}

ButtonColours UndoHistory::colours() {
  const CircuitModel& m = s_.model;  // read only: its lists may be shared with a state
  ButtonColours c;
  c.reserve(m.butH.size() + m.line_B.size());
  for (const LampRecord& l : m.butH)
    if (const CanvasButton* b = s_.button(l.button))
      c.emplace_back(l.button, colour_index(b->background()));
  for (const LineButtonRecord& r : m.line_B)
    if (const CanvasButton* b = s_.button(r.button))
      c.emplace_back(r.button, colour_index(b->background()));
  // Usually made in this order already; a handle names one button, so there are no repeats.
  if (!std::is_sorted(c.begin(), c.end(), by_handle)) std::sort(c.begin(), c.end(), by_handle);
  return c;
}

void UndoHistory::capture() {
  CanvasChanges drift;
  if (s_.can1) drift = s_.can1->store().take_changes();
  ButtonColours now_colours = colours();
  if (drift.empty() && s_.model == base_->model && now_colours == base_->colours) return;
  auto present = std::make_shared<State>(State{s_.model, std::move(now_colours)});
  // The step that led here now ends at the present state, and the one that leads on (after an
  // undo) starts from it.
  if (position_ > 0) {
    Step& prev = steps_[position_ - 1];
    bytes_ -= prev.bytes;
    if (prev.after) {
      prev.after = present;
    } else {
      State from = *base_;
      apply_model(from.model, from.colours, prev.model, false);
      prev.model = diff_models(from.model, from.colours, s_.model, present->colours);
    }
    prev.canvas = then(std::move(prev.canvas), drift);
    prev.bytes = step_bytes(prev);
    bytes_ += prev.bytes;
  }
  if (position_ < steps_.size()) {
    Step& next = steps_[position_];
    bytes_ -= next.bytes;
    if (next.after) {
      next.before = present;
    } else {
      State to = *base_;
      apply_model(to.model, to.colours, next.model, true);
      next.model = diff_models(s_.model, present->colours, to.model, to.colours);
    }
    next.canvas = then(inverse(std::move(drift)), next.canvas);
    next.bytes = step_bytes(next);
    bytes_ += next.bytes;
  }
  base_ = std::move(present);
}

void UndoHistory::press() {
  if (depth_ > 0) return;
  capture();
  gesture_open_ = true;
}

void UndoHistory::begin(bool from_gesture, bool replaces) {
  if (depth_++ > 0) return;
  forced_ = false;
  replaces_ = replaces;
  file_at_begin_ = s_.current_file_;
  if (!(from_gesture && gesture_open_)) capture();
}

void UndoHistory::end(bool forced, bool from_gesture) {
  forced_ = forced_ || forced;
  if (--depth_ > 0) return;
  // The release ends the gesture; a step at the press (a placement, an erase) leaves it open for
  // the drag that may follow.
  if (from_gesture) gesture_open_ = false;
  // What a call drew without making a step stays as drift. A release is a step only when it
  // committed a segment (it says so): the drag before it changed the model too.
  if (!forced_ && (from_gesture || s_.model == base_->model)) return;

  // A new step drops the steps that were undone.
  std::vector<Step> going;
  while (steps_.size() > position_) {
    bytes_ -= steps_.back().bytes;
    going.push_back(std::move(steps_.back()));
    steps_.pop_back();
  }
  Step step;
  if (replaces_) share_equal_lists(s_.model, base_->model);
  ButtonColours now_colours = colours();
  if (!replaces_) step.model = diff_models(base_->model, base_->colours, s_.model, now_colours);
  if (s_.can1) step.canvas = s_.can1->store().take_changes();
  step.bytes = replaces_ ? canvas_bytes(step.canvas) + state_bytes(base_->model, base_->colours) +
                               state_bytes(s_.model, now_colours)
                         : step_bytes(step);
  // The oldest steps past the limits go before the new state is copied, so that the copy never
  // sits beside what is about to go.
  while (!steps_.empty() && (steps_.size() + 1 > kMaxSteps || bytes_ + step.bytes > kMaxBytes)) {
    bytes_ -= steps_.front().bytes;
    going.push_back(std::move(steps_.front()));
    steps_.pop_front();
    --position_;
  }
  auto now = std::make_shared<State>(State{s_.model, std::move(now_colours)});
  if (replaces_) {
    step.before = base_;
    step.after = now;
  }
  step.file_before = file_at_begin_;
  step.file_after = s_.current_file_;
  bytes_ += step.bytes;
  steps_.push_back(std::move(step));
  ++position_;
  base_ = std::move(now);
  release(std::move(going));
  s_.circuit_stepped();
}

// A step that held a whole circuit is tens of thousands of lists to free: that is done beside the
// event loop, not on it. Small ones go at once.
void UndoHistory::release(std::vector<Step> going) {
  size_t bytes = 0;
  for (const Step& s : going) bytes += s.bytes;
  if (bytes < kReleasedAside) return;
  if (releaser_.joinable()) releaser_.join();
  releaser_ = std::thread([g = std::move(going)]() mutable { g.clear(); });
}

UndoHistory::~UndoHistory() {
  if (releaser_.joinable()) releaser_.join();
}

bool UndoHistory::undo() {
  if (depth_ > 0 || position_ == 0) return false;
  go(true);
  return true;
}

bool UndoHistory::redo() {
  if (depth_ > 0 || position_ == steps_.size()) return false;
  go(false);
  return true;
}

void UndoHistory::go(bool back) {
  gesture_open_ = false;
  // Leave run mode the way Save and Open do: values reset, every mode button idle.
  if (s_.model.zikkou1 == 1 || is_highlighted(s_.but6)) s_.mode_reset(nullptr);
  capture();
  const Step& step = back ? steps_[position_ - 1] : steps_[position_];
  SharedState to;
  if (step.after) {
    to = back ? step.before : step.after;
  } else {
    State next = *base_;
    apply_model(next.model, next.colours, step.model, !back);
    to = std::make_shared<State>(std::move(next));
  }
  if (s_.can1) s_.can1->store().apply(step.canvas, !back);
  install(*to);
  if (step.file_before != step.file_after)
    s_.current_file_ = back ? step.file_before : step.file_after;
  position_ = back ? position_ - 1 : position_ + 1;
  base_ = std::move(to);
  // A step made in run mode starts or ends in run mode, which was just left: its values and
  // colours go back to the reset, as every way out of run mode leaves them.
  if (s_.model.zikkou1 == 1) {
    s_.model.zikkou1 = 0;
    s_.Nzikkou();
  }
  s_.circuit_stepped();
}

void UndoHistory::install(const State& to) {
  const std::vector<ButtonHandle> old_handles = button_handles(s_.model);
  const std::vector<ButtonHandle> new_handles = button_handles(to.model);
  const std::set<ButtonHandle> wanted(new_handles.begin(), new_handles.end());
  for (ButtonHandle h : old_handles)
    if (!wanted.count(h)) s_.destroy_button(h);

  // The model takes the state's lists as they are, shared with the history until it next changes
  // one of them; the widgets are made from them without writing to them.
  s_.model = to.model;
  const CircuitModel& m = s_.model;
  // A button made again takes its old handle, which the model and the history name it by. The
  // handle is its place in the canvas's stack, so it goes back right where it was.
  auto adopt = [&](ButtonHandle fresh, ButtonHandle old) {
    if (s_.can1) s_.can1->rekey_button(fresh, old);
  };
  for (GateKind k : kAllGateKinds) {
    const GateList& list = m.gates(k);
    for (size_t i = 0; i < list.size(); ++i) {
      const GateRecord& g = list[i];
      if (g.button == kNoButton || s_.button(g.button)) continue;
      adopt(s_.make_gate_button(k, static_cast<int>(i), g.x, g.y), g.button);
    }
  }
  for (size_t i = 0; i < m.butH.size(); ++i) {
    const LampRecord& l = m.butH[i];
    if (l.button == kNoButton || s_.button(l.button)) continue;
    adopt(s_.make_lamp_button(static_cast<int>(i), l.x, l.y), l.button);
  }
  for (const LineButtonRecord& r : m.line_B) {
    if (r.empty() || s_.button(r.button)) continue;
    adopt(s_.make_line_button(r.label, r.y), r.button);
  }

  for (const auto& [h, index] : to.colours) {
    const QString& colour = colour_texts_[index];
    if (CanvasButton* b = s_.button(h); b && b->background() != colour) b->set_background(colour);
  }
}

// ---- Step scopes.

UndoStep::UndoStep(set& s, Kind kind) : h_(s.history()), kind_(kind) {
  h_.begin(kind_ == kGesture, kind_ == kReplace);
}

UndoStep::~UndoStep() { finish(); }

void UndoStep::finish() {
  if (finished_) return;
  finished_ = true;
  h_.end(forced_, kind_ == kGesture);
}

// ---- The application's side.

UndoHistory& set::history() {
  if (!history_) history_ = std::make_shared<UndoHistory>(*this);
  return *history_;
}

void set::circuit_stepped() {
  if (recovery_) recovery_->step_recorded();
}

void set::undo() { history().undo(); }

void set::redo() { history().redo(); }

}  // namespace lcs
