#include "platform/canvas_widget.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace lcs {

CanvasWidget::CanvasWidget(QWidget* parent, int width, int height, const QString& background)
    : QWidget(parent), background_(background) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
  store_.set_change_listener(
      [this](int x1, int y1, int x2, int y2) { note_dirty(x1, y1, x2, y2); });
}

void CanvasWidget::note_dirty(int x1, int y1, int x2, int y2) {
  // Only what lies on the canvas can be seen; the store's "everything changed" is clipped too.
  const int l = std::max(x1, 0), t = std::max(y1, 0);
  const int r = std::min(x2, width() - 1), b = std::min(y2, height() - 1);
  if (l > r || t > b) return;
  const QRect rect(QPoint(l, t), QPoint(r, b));
  dirty_bounds_ = dirty_bounds_.united(rect);
  if (dirty_.size() <= kMaxDirtyRects) dirty_.push_back(rect);
  if (!flush_posted_) {
    flush_posted_ = true;
    QMetaObject::invokeMethod(this, &CanvasWidget::flush_dirty, Qt::QueuedConnection);
  }
}

void CanvasWidget::flush_dirty() {
  flush_posted_ = false;
  QRegion region;
  if (dirty_.size() > kMaxDirtyRects) {
    region = dirty_bounds_;
  } else {
    for (const QRect& r : dirty_) region += r;
  }
  dirty_.clear();
  dirty_bounds_ = QRect();
  // Asked of the window rather than of the canvas: Qt paints a dirty child only after looking at
  // every sibling above it for opaque parts to leave out, and the canvas lies under every gate,
  // lamp and line button. The window paints the region with its children in stacking order,
  // which gives the same pixels and skips each child that is not in the region at once.
  if (QWidget* w = parentWidget())
    w->update(region.translated(pos()));
  else
    update(region);
}

const QColor& CanvasWidget::colour(const std::string& name) const {
  auto it = colours_.find(name);
  if (it == colours_.end()) it = colours_.emplace(name, QColor(QString::fromStdString(name))).first;
  return it->second;
}

void CanvasWidget::paint_items(QPainter& p, const QRect& clip) const {
  p.fillRect(clip, QColor(background_));
  const int cl = clip.left(), cr = clip.right(), ct = clip.top(), cb = clip.bottom();
  const std::string* last_name = nullptr;
  const QColor* c = nullptr;
  for (const CanvasItem& it : store_.items()) {
    const int l = std::min(it.x1, it.x2), r = std::max(it.x1, it.x2);
    const int t = std::min(it.y1, it.y2), b = std::max(it.y1, it.y2);
    if (r < cl || l > cr || b < ct || t > cb) continue;
    if (!last_name || *last_name != it.colour) {
      c = &colour(it.colour);
      last_name = &it.colour;
    }
    // Outline exactly one pixel wide, covering both corners.
    p.fillRect(l, t, r - l + 1, 1, *c);
    if (b != t) p.fillRect(l, b, r - l + 1, 1, *c);
    if (b - t > 1) {
      p.fillRect(l, t + 1, 1, b - t - 1, *c);
      if (r != l) p.fillRect(r, t + 1, 1, b - t - 1, *c);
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
