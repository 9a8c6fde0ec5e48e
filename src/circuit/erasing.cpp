// Erasing lines, gates and lamps. Nothing leaves a list: erased entries stay as empty entries and
// tombstones, so every number stays valid.

#include "app/set.h"
#include "app/undo.h"
#include "circuit/colours.h"
#include "circuit/editing.h"
#include "circuit/line_geometry.h"
#include "platform/dialogs.h"

namespace lcs {

void set::line_syou(int n) {
  if (n < 1 || static_cast<size_t>(n) > model.line.size()) return;

  // Paint the line over in the background, then forget its segments but keep its place.
  paint_line(n, kCanvasBackground);
  model.line[n - 1].clear();

  // Disconnect it everywhere, tombstones included.
  disconnect_line(model, n);

  if (static_cast<size_t>(n) <= model.line_B.size() && !model.line_B[n - 1].empty()) {
    destroy_button(model.line_B[n - 1].button);
    model.line_B[n - 1] = LineButtonRecord{};
  }

  // Whatever the erased line shared with other lines or the rails shows again; the rails on top.
  paint_all_lines(kLineIdle);
  draw_rails();
}

void set::erase_scan(int px, int py) {
  for (size_t k = 0; k < model.line.size(); ++k) {
    const int e = static_cast<int>(k) + 1;
    // The line as the scan found it: erasing it goes on over its former segments, so a press that
    // hits two of its segments asks twice.
    const Line segments = model.line[k];
    for (size_t i = 0; i + 4 <= segments.size(); i += 4) {
      const Segment s{segments[i], segments[i + 1], segments[i + 2], segments[i + 3]};
      if (!segment_hit(s, px, py)) continue;
      // Each Yes is one step, from before the line was highlighted; a No leaves only paint.
      UndoStep step(*this);
      paint_line(e, kHighlight);
      const bool yes = dialogs().ask_yes_no(
          text(Text::EraseLineTitle),
          text(Text::LinePrefix) + QString::number(e) + text(Text::EraseLineSuffix));
      paint_line(e, kLineIdle);
      if (!yes) return;
      step.force();
      line_syou(e);
    }
  }
}

void set::erase_gate(GateList& list, int n) {
  if (n < 0 || static_cast<size_t>(n) >= list.size()) return;
  if (!dialogs().ask_yes_no(text(Text::Confirm), text(Text::EraseItemQuestion))) return;
  UndoStep step(*this);
  step.force();
  GateRecord& g = list[n];
  destroy_button(g.button);
  g.button = kNoButton;
  // Only the line leaving the gate goes; the lines into it stay where they are.
  if (g.out != 0) line_syou(g.out);
  g.in1 = 0;
  g.in2 = 0;
  g.out = 0;
}

void set::erase_lamp(int m) {
  if (m < 0 || static_cast<size_t>(m) >= model.butH.size()) return;
  if (!dialogs().ask_yes_no(text(Text::Confirm), text(Text::EraseItemQuestion))) return;
  UndoStep step(*this);
  step.force();
  LampRecord& l = model.butH[m];
  destroy_button(l.button);
  l.button = kNoButton;
  l.line = 0;
}

}  // namespace lcs
