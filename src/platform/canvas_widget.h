#pragma once
// The drawing canvas: paints its item store and turns mouse gestures into handler calls with
// canvas coordinates. It never changes the model itself.
//
// Repainting. Every change of the store names the rectangle it touched. Asking Qt to update each
// one as it comes costs a region union per item, which for the thousands of items of one
// evaluation takes far longer than the evaluation. So the widget keeps the rectangles that lie
// on the canvas (changes off its edges cannot be seen) and asks for one update when the event
// loop next runs: a few rectangles as they are, many as their bounding box.

#include <QColor>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/canvas_item_store.h"
#include "platform/painted_lines.h"

namespace lcs {

class CanvasWidget final : public QWidget {
  Q_OBJECT
 public:
  CanvasWidget(QWidget* parent, int width, int height, const QString& background);

  CanvasItemStore& store() { return store_; }
  const CanvasItemStore& store() const { return store_; }
  const QString& background() const { return background_; }
  // The lines drawn in order on top of everything, kept so that drawing them again in new
  // colours can be done in place (see painted_lines.h).
  PaintedLines& painted_lines() { return painted_lines_; }

  std::function<void(int, int)> on_left_press;
  std::function<void(int, int)> on_left_drag;
  std::function<void(int, int)> on_left_release;
  std::function<void(int, int)> on_right_press;

  // Paints the items into a painter whose origin is the canvas's top-left corner.
  void paint_items(QPainter& p, const QRect& clip) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // Notes a changed rectangle (canvas coordinates, corners included).
  void note_dirty(int x1, int y1, int x2, int y2);
  // Hands what was noted to Qt as one update.
  void flush_dirty();
  const QColor& colour(const std::string& name) const;

  CanvasItemStore store_;
  PaintedLines painted_lines_;
  QString background_;
  static constexpr size_t kMaxDirtyRects = 32;
  std::vector<QRect> dirty_;
  QRect dirty_bounds_;
  bool flush_posted_ = false;
  mutable std::unordered_map<std::string, QColor> colours_;
};

}  // namespace lcs
