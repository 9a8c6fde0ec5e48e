// Painting lines on the canvas: every drawing adds items on top (paint-over); only the rubber band
// is ever deleted.

#include <utility>

#include "app/set.h"
#include "circuit/colours.h"
#include "circuit/line_geometry.h"
#include "platform/canvas_widget.h"

namespace lcs {

void set::add_segment_item(int x1, int y1, int x2, int y2, const QString& colour) {
  can1->store().add(x1, y1, x2, y2, colour.toStdString());
}

void set::paint_line(int k, const QString& colour) {
  if (k < 1 || static_cast<size_t>(k) > model.line.size()) return;
  const ItemColour c(colour.toStdString());
  const Line& l = std::as_const(model.line)[k - 1];
  for (size_t i = 0; i + 4 <= l.size(); i += 4)
    can1->store().add(l[i], l[i + 1], l[i + 2], l[i + 3], c);
}

// Every line in number order, all in one colour: drawn through the canvas's painted lines, which
// recolours in place when only colours changed since it last drew all lines (painted_lines.h).
void set::paint_all_lines(const QString& colour) {
  const std::string c = colour.toStdString();
  can1->painted_lines().paint(can1->store(), model.line,
                              [&](size_t) -> const std::string& { return c; });
}

void set::draw_rails() {
  add_segment_item(kInputRailX, kRailTop, kInputRailX, kRailBottom, kInputRail);
  add_segment_item(kLeftRailX, kRailTop, kLeftRailX, kRailBottom, kLeftRail);
}

void set::canvas(CanvasRedraw mode) {
  if (mode == CanvasRedraw::RubberBand || mode == CanvasRedraw::RubberBandAndLines) {
    if (model.canid) can1->store().remove(*model.canid);
  }
  if (mode == CanvasRedraw::Lines || mode == CanvasRedraw::RubberBandAndLines)
    paint_all_lines(kLineIdle);
}

}  // namespace lcs
