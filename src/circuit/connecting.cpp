// Connecting the open line to gate inputs and lamps, and starting lines at gate outputs.

#include "app/set.h"
#include "app/undo.h"
#include "circuit/colours.h"
#include "circuit/editing.h"
#include "circuit/line_geometry.h"
#include "platform/canvas_widget.h"
#include "platform/dialogs.h"

namespace lcs {

namespace {

// An open line that holds no complete segment cannot take a connector.
bool has_segment(const Line* l) { return l && l->size() >= 4; }

// The connector from the open end into a gate input at (tx, ty): a vertical stroke to the input's
// height, then a horizontal one into it. A last vertical stroke of a longer line is replaced by
// one from its start, so the line does not double back.
void append_gate_connector(set& s, Line& l, int tx, int ty) {
  CircuitModel& m = s.model;
  const size_t n = l.size();
  int vx, vy;
  bool rails_touched = false;
  if (n >= 6 && l[n - 2] == l[n - 4]) {
    vx = l[n - 4];
    vy = l[n - 3];
    // The stroke leaves the line. Usually it shows only as the rubber band, but a repaint since
    // it was drawn (a mode change, say) may have drawn it in line colour; paint it over, or a
    // wire that is no longer there would stay on screen for good. The repaint of all lines below
    // brings back any other line under it, and the rails are drawn again if it lay on one.
    s.add_segment_item(l[n - 4], l[n - 3], l[n - 2], l[n - 1], kCanvasBackground);
    rails_touched = vx == kInputRailX || vx == kLeftRailX;
    l.resize(n - 4);
    if (m.canid) s.can1->store().remove(*m.canid);
  } else {
    vx = l[n - 2];
    vy = l[n - 1];
  }
  append_connector(m, l, vx, vy, tx, ty);
  s.canvas(CanvasRedraw::RubberBandAndLines);
  if (rails_touched) s.draw_rails();
}

}  // namespace

void set::but1(GateList& list, int n, int x, int y) {
  if (n < 0 || static_cast<size_t>(n) >= list.size()) return;
  if (list[n].button == kNoButton) return;  // an erased gate has no button to click
  if (!is_idle(but4)) {
    if (is_highlighted(but4)) erase_gate(list, n);
    return;
  }

  // A connection or a line started at the output is one step (so is a click that only ends a
  // branch: it changes the model).
  UndoStep step(*this);
  GateRecord& g = list[n];
  if (model.canN != 0 && model.line_x && model.line_y) {
    // Ending the open line on this gate.
    bool answer = true;
    if (g.out == model.line_N)
      answer = dialogs().ask_yes_no(text(Text::Confirm), text(Text::LoopBackQuestion));
    if (x - kReachMargin > *model.line_x && answer) {
      int* input = nullptr;
      int target = 0;
      const std::optional<GateKind> kind = model.kind_of(list);
      if (kind && !has_second_input(*kind)) {
        if (g.in1 == 0) {
          input = &g.in1;
          target = y;
        }
      } else if (model.nowx && model.kaku == 0) {
        if (g.in1 != 0 && g.in2 == 0) {
          input = &g.in2;
          target = y - kInputDy;
        } else if (g.in1 == 0) {
          input = &g.in1;
          target = y + kInputDy;
        }
      }
      if (input) {
        Line* l = open_line(model);
        if (!has_segment(l)) return;  // nothing drawn yet: the click changes nothing at all
        *input = model.line_N;
        append_gate_connector(*this, *l, x - kTerminalDx, target);
        model.canN = 0;
        model.kaku = 1;
      }
    } else {
      dialogs().show_error(text(Text::Error), text(Text::OutOfReach));
    }
  } else if (model.canN == 0 && is_highlighted(butg)) {
    // Starting a line at this gate's output.
    if (dialogs().ask_yes_no(text(Text::Confirm), text(Text::StartLineQuestion))) {
      if (g.out == 0) {
        g.out = ++model.line_N;
        model.line_z.push_back(0);
        model.line.emplace_back();
        open_end_at(model, x + kTerminalDx, y);
        model.line_N2 = 0;
        model.line_B.emplace_back();
      } else {
        dialogs().show_error(text(Text::Error), text(Text::OutputTaken));
      }
    }
  }
  end_branch(model);
}

void set::Rh(int m, int x, int y) {
  if (m < 0 || static_cast<size_t>(m) >= model.butH.size()) return;
  if (model.butH[m].button == kNoButton) return;  // an erased lamp has no button to click

  // The connection is one step; the erase after it, in erase mode, another.
  UndoStep step(*this);
  LampRecord& lamp = model.butH[m];
  if (model.canN != 0 && model.line_x && model.line_y && x > *model.line_x && lamp.line == 0) {
    Line* l = open_line(model);
    if (!has_segment(l)) return;  // nothing drawn yet: no connection, no restore, no erase
    // Straight down (or up) from the end of the last segment, then across into the lamp; the last
    // stroke is kept as it is.
    const int x2 = (*l)[l->size() - 2], y2 = (*l)[l->size() - 1];
    append_connector(model, *l, x2, y2, x, y);
    canvas(CanvasRedraw::RubberBandAndLines);
    model.canN = 0;
    lamp.line = model.line_N;
  }
  end_branch(model);
  step.finish();
  if (is_highlighted(but4)) erase_lamp(m);
}

}  // namespace lcs
