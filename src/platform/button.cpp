#include "platform/button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace lcs {

Button::Button(QWidget* parent)
    : QPushButton(parent), ButtonFace(parent ? parent->font() : QFont()) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(this, &QPushButton::clicked, this, [this] { invoke(); });
}

void Button::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_face(p, rect(), isDown());
}

void Button::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && press_) {
    // The pressed handler may destroy this button (never here, but be safe with the pointer).
    QPointer<Button> self(this);
    press_(this);
    if (!self) return;
  }
  QPushButton::mousePressEvent(e);
}

void Button::face_changed() {
  // The widget's own text, for what Qt reads from a push button (accessibility).
  if (text() != shown_text()) setText(shown_text());
  update();
}

void Button::font_changed() { setFont(face_font()); }

void Button::resize_face(QSize size) { setFixedSize(size); }

void Button::place_centre(int x, int y) { move(x - width() / 2, y - height() / 2); }

void Button::place_top_left(int x, int y) { move(x, y); }

}  // namespace lcs
