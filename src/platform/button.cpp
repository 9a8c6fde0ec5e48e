#include "platform/button.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "platform/widget_accessible.h"

namespace lcs {

Button::Button(QWidget* parent)
    : QPushButton(parent), ButtonFace(parent ? parent->font() : QFont()) {
  setFlat(true);
  setFocusPolicy(Qt::TabFocus);
  install_widget_accessibility();
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(this, &QPushButton::clicked, this, [this] { invoke(); });
}

void Button::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_face(p, rect(), isDown());
  if (hasFocus()) paint_focus_mark(p, rect());
}

// Space and Return act on the press, once per press, as the canvas's buttons do; the click goes
// through QAbstractButton so that its signal and accessibility see it.
void Button::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  if ((k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) &&
      !(e->modifiers() & ~Qt::KeypadModifier)) {
    e->accept();
    if (e->isAutoRepeat()) return;
    QPointer<Button> self(this);
    invoke_press();
    if (self) click();
    return;
  }
  QPushButton::keyPressEvent(e);
}

void Button::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && !(e->modifiers() & ~Qt::KeypadModifier)) {
    e->accept();
    return;
  }
  QPushButton::keyReleaseEvent(e);
}

void Button::set_checked_rule(std::function<bool(const Button&)> rule) {
  checked_rule_ = std::move(rule);
  checked_told_ = checked_rule_ && checked_rule_(*this);
}

std::optional<bool> Button::checked_state() const {
  if (!checked_rule_) return std::nullopt;
  return checked_rule_(*this);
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
  if (checked_rule_) {
    const bool checked = checked_rule_(*this);
    if (checked != checked_told_) {
      checked_told_ = checked;
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(this, changed);
      QAccessible::updateAccessibility(&event);
    }
  }
}

void Button::font_changed() { setFont(face_font()); }

void Button::resize_face(QSize size) { setFixedSize(size); }

void Button::place_centre(int x, int y) { move(x - width() / 2, y - height() / 2); }

void Button::place_top_left(int x, int y) { move(x, y); }

}  // namespace lcs
