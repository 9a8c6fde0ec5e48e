// Run mode, the reset of values and the input toggles; showing an evaluation.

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
  static const std::string one = kLineOne.toStdString(), zero = kLineIdle.toStdString();
  can1->painted_lines().paint(can1->store(), model.line, [&](size_t i) -> const std::string& {
    return i < model.line_z.size() && model.line_z[i] == 1 ? one : zero;
  });
  for (const LampRecord& lamp : model.butH) {
    if (lamp.button == kNoButton || lamp.line == 0) continue;
    if (lamp.line < 0 || static_cast<size_t>(lamp.line) > model.line_z.size()) continue;
    set_background_if_changed(button(lamp.button),
                              model.line_z[lamp.line - 1] == 1 ? kLampLit : kLampDark);
  }
}

void set::Nzikkou() {
  paint_all_lines(kLineIdle);
  for (size_t i = 0; i < model.line_z.size(); ++i) {
    model.line_z[i] = 0;
    if (i < model.line_B.size() && !model.line_B[i].empty())
      set_background_if_changed(button(model.line_B[i].button), kLineButtonOff);
  }
  for (const LampRecord& lamp : model.butH)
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
