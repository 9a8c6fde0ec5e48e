#include "platform/button.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace lcs {

Button::Button(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(this, &QPushButton::clicked, this, [this] { invoke(); });
}

// Painted by hand rather than through a style sheet: a style sheet per button costs a restyle of
// the widget on every colour change, which made opening a circuit with thousands of buttons slow.
void Button::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor bg(background_);
  if (isDown()) bg = bg.darker(125);
  p.fillRect(rect(), bg);
  if (!pixmap_.isNull()) {
    p.drawPixmap((width() - pixmap_.width()) / 2, (height() - pixmap_.height()) / 2, pixmap_);
    return;
  }
  p.setPen(QColor(foreground_));
  p.setFont(label_font());
  p.drawText(rect(), Qt::AlignCenter, text());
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

void Button::set_background(const QString& colour) {
  if (colour == background_) return;
  background_ = colour;
  update();
}

void Button::set_foreground(const QString& colour) {
  if (colour == foreground_) return;
  foreground_ = colour;
  update();
}

void Button::set_font_size(int points) {
  font_points_ = points;
  QFont f = font();
  f.setPointSize(points);
  setFont(f);
  resize_to_content();
}

void Button::set_width_chars(int chars) {
  width_chars_ = chars;
  resize_to_content();
}

void Button::set_label(const QString& text) {
  label_ = text;
  if (pixmap_.isNull()) {
    setText(text);
    resize_to_content();
  }
}

void Button::set_image(const QPixmap& pixmap) {
  setText(QString());
  pixmap_ = pixmap;
  // Exactly the image's size: a gate image's pins must land on the terminals of the lines drawn
  // beneath it, and palette images fill their 55-pixel slots with a gap.
  setFixedSize(pixmap.size());
}

void Button::place_centre(int x, int y) { move(x - width() / 2, y - height() / 2); }

void Button::place_top_left(int x, int y) { move(x, y); }

void Button::resize_to_content() {
  if (!pixmap_.isNull()) return;
  QFontMetrics fm(font());
  int h = fm.height() + 6;
  int w = width_chars_ > 0 ? width_chars_ * fm.horizontalAdvance(QLatin1Char('0')) + 4
                           : fm.horizontalAdvance(text()) + 6;
  setFixedSize(w, h);
}

int Button::fitting_points(const QFont& base, const QString& text, int width) {
  constexpr int kSmallestPoints = 8;
  QFont f = base;
  while (QFontMetrics(f).horizontalAdvance(text) > width - 4 && f.pointSize() > kSmallestPoints)
    f.setPointSize(f.pointSize() - 1);
  return f.pointSize();
}

void Button::set_label_points(int points) {
  label_points_ = points;
  update();
}

QFont Button::label_font() const {
  QFont f = font();
  if (label_points_ > 0 && label_points_ < f.pointSize()) f.setPointSize(label_points_);
  // A button sized to its text always fits it.
  if (width_chars_ > 0) f.setPointSize(fitting_points(f, text(), width()));
  return f;
}

}  // namespace lcs
