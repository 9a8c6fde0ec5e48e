// Run mode, the reset of values and the input toggles; showing an evaluation.

#include <algorithm>

#include "app/set.h"
#include "circuit/colours.h"
#include "platform/button.h"
#include "platform/canvas_widget.h"
#include "sim/evaluation.h"

namespace lcs {

namespace {

const QString kPauseLabel = QString::fromUtf8(" \u23F8 ");

// Sets a background only when it differs: a change asks for a repaint, and the colour text is the
// same either way.
void set_background_if_changed(CanvasButton* b, const QString& colour) {
  if (b && b->background() != colour) b->set_background(colour);
}

}  // namespace

void set::zikkou() {
  // The palette part of the mode reset: out of sight, no tool selected.
  hide_palette();
  for (Button* b : palette()) b->set_background(kIdle);

  if (but6->background() == kHighlight) {
    but6->set_background(kIdle);
    but6->set_label(text(Text::RunStoppedLabel));
    model.zikkou1 = 0;
    Nzikkou();
  } else {
    light_mode_button(but6);
    but6->set_label(kPauseLabel);
    model.zikkou1 = 1;
  }
  zikkou1();
}

// Every pass of the evaluation paints every line and sets every connected lamp; only the last
// pass stays visible on top. So the values are computed first (evaluate), then each line is
// painted once, in line order, and each lamp set once: the same picture and the same colours.
// The lines are painted through the canvas's painted lines, which after an earlier drawing of all
// lines only recolours the segments of lines whose colour changed (painted_lines.h).
void set::zikkou1() {
  evaluate(model);
  // Read only from here: the lists may be shared with the undo history.
  const CircuitModel& m = model;
  static const std::string one = kLineOne.toStdString(), zero = kLineIdle.toStdString();
  can1->painted_lines().paint(can1->store(), m.line, [&](size_t i) -> const std::string& {
    return i < m.line_z.size() && m.line_z[i] == 1 ? one : zero;
  });
  for (const LampRecord& lamp : m.butH) {
    if (lamp.button == kNoButton || lamp.line == 0) continue;
    if (lamp.line < 0 || static_cast<size_t>(lamp.line) > m.line_z.size()) continue;
    set_background_if_changed(button(lamp.button),
                              m.line_z[lamp.line - 1] == 1 ? kLampLit : kLampDark);
  }
}

void set::Nzikkou() {
  paint_all_lines(kLineIdle);
  // Only the values are written: the other lists may be shared with the undo history, and are
  // read without copying them.
  const CircuitModel& m = model;
  if (std::any_of(m.line_z.begin(), m.line_z.end(), [](int z) { return z != 0; }))
    std::fill(model.line_z.begin(), model.line_z.end(), 0);
  for (size_t i = 0; i < m.line_z.size(); ++i)
    if (i < m.line_B.size() && !m.line_B[i].empty())
      set_background_if_changed(button(m.line_B[i].button), kLineButtonOff);
  for (const LampRecord& lamp : m.butH)
    if (lamp.button != kNoButton) set_background_if_changed(button(lamp.button), kLampDark);
}

void set::line_zikkou(CanvasButton* pressed) {
  if (model.zikkou1 != 1 || !pressed) return;
  // The button's label is its line's number. A label naming no line cannot come from a line
  // button made by the program; ignore it rather than index out of range.
  bool ok = false;
  const int k = pressed->label().toInt(&ok);
  if (!ok || k < 1 || static_cast<size_t>(k) > model.line_z.size()) return;
  if (pressed->background() == kLineButtonOn) {
    model.line_z[k - 1] = 0;
    pressed->set_background(kLineButtonOff);
  } else {
    model.line_z[k - 1] = 1;
    pressed->set_background(kLineButtonOn);
  }
  zikkou1();
}

}  // namespace lcs
