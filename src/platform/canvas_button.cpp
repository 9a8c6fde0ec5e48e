#include "platform/canvas_button.h"

#include "platform/canvas_widget.h"

namespace lcs {

CanvasButton::CanvasButton(const QFont& font, CanvasWidget* canvas)
    : ButtonFace(font), canvas_(canvas) {}

void CanvasButton::invoke() {
  if (!command_) return;
  CanvasWidget::Handling handling(canvas_);
  command_();
}

void CanvasButton::invoke_press() {
  if (!press_) return;
  CanvasWidget::Handling handling(canvas_);
  press_(this);
}

void CanvasButton::face_changed() {
  if (!canvas_) return;
  canvas_->button_dirty(geometry_);
  canvas_->button_face_changed(*this);
}

void CanvasButton::resize_face(QSize size) {
  if (size == geometry_.size()) return;
  if (canvas_) canvas_->button_dirty(geometry_);
  geometry_.setSize(size);
  face_changed();
}

void CanvasButton::move_to(QPoint top_left) {
  if (top_left == geometry_.topLeft()) return;
  if (canvas_) canvas_->button_dirty(geometry_);
  geometry_.moveTopLeft(top_left);
  face_changed();
}

void CanvasButton::place_centre(int x, int y) { move_to({x - width() / 2, y - height() / 2}); }

void CanvasButton::place_top_left(int x, int y) { move_to({x, y}); }

void CanvasButton::set_down(bool down) {
  if (down == down_) return;
  down_ = down;
  face_changed();
}

}  // namespace lcs
