#include "platform/canvas_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace lcs {

CanvasWidget::CanvasWidget(QWidget* parent, int width, int height, const QString& background)
    : QWidget(parent), background_(background) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
  store_.set_change_listener([this](int x1, int y1, int x2, int y2) {
    update(QRect(QPoint(x1, y1), QPoint(x2, y2)).adjusted(-1, -1, 1, 1));
  });
}

void CanvasWidget::paint_items(QPainter& p, const QRect& clip) const {
  p.fillRect(clip, QColor(background_));
  for (const CanvasItem& it : store_.items()) {
    int l = std::min(it.x1, it.x2), r = std::max(it.x1, it.x2);
    int t = std::min(it.y1, it.y2), b = std::max(it.y1, it.y2);
    if (r < clip.left() || l > clip.right() || b < clip.top() || t > clip.bottom()) continue;
    QColor c(QString::fromStdString(it.colour));
    // Outline exactly one pixel wide, covering both corners.
    p.fillRect(l, t, r - l + 1, 1, c);
    if (b != t) p.fillRect(l, b, r - l + 1, 1, c);
    if (b - t > 1) {
      p.fillRect(l, t + 1, 1, b - t - 1, c);
      if (r != l) p.fillRect(r, t + 1, 1, b - t - 1, c);
    }
  }
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  paint_items(p, e->rect());
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton && on_left_press) on_left_press(pt.x(), pt.y());
  if (e->button() == Qt::RightButton && on_right_press) on_right_press(pt.x(), pt.y());
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  if ((e->buttons() & Qt::LeftButton) && on_left_drag) on_left_drag(pt.x(), pt.y());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton && on_left_release) on_left_release(pt.x(), pt.y());
}

}  // namespace lcs
