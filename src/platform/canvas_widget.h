#pragma once
// The drawing canvas: paints its item store and turns mouse gestures into handler calls with
// canvas coordinates. It never changes the model itself.

#include <QWidget>
#include <functional>

#include "platform/canvas_item_store.h"

namespace lcs {

class CanvasWidget final : public QWidget {
  Q_OBJECT
 public:
  CanvasWidget(QWidget* parent, int width, int height, const QString& background);

  CanvasItemStore& store() { return store_; }
  const CanvasItemStore& store() const { return store_; }
  const QString& background() const { return background_; }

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
  CanvasItemStore store_;
  QString background_;
};

}  // namespace lcs
