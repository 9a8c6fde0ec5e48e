#include "platform/button.h"

#include <QFontMetrics>
#include <QMouseEvent>

namespace lcs {

Button::Button(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QPushButton::clicked, this, [this] { invoke(); });
  restyle();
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
  background_ = colour;
  restyle();
}

void Button::set_foreground(const QString& colour) {
  foreground_ = colour;
  restyle();
}

void Button::set_font_size(int points) {
  font_points_ = points;
  QFont f = font();
  f.setPointSize(points);
  setFont(f);
  restyle();
  resize_to_content();
}

void Button::set_width_chars(int chars) {
  width_chars_ = chars;
  resize_to_content();
}

void Button::set_label(const QString& text) {
  label_ = text;
  if (icon().isNull()) {
    setText(text);
    resize_to_content();
  }
}

void Button::set_image(const QPixmap& pixmap) {
  setText(QString());
  setIcon(QIcon(pixmap));
  setIconSize(pixmap.size());
  // Exactly the image's size: a gate image's pins must land on the terminals of the lines drawn
  // beneath it, and palette images fill their 55-pixel slots with a gap.
  setFixedSize(pixmap.size());
}

void Button::place_centre(int x, int y) { move(x - width() / 2, y - height() / 2); }

void Button::place_top_left(int x, int y) { move(x, y); }

void Button::restyle() {
  QString font_part = font_points_ > 0 ? QString(" font-size: %1pt;").arg(font_points_) : QString();
  setStyleSheet(QString("QPushButton { background-color: %1; color: %2; border: none; "
                        "padding: 1px 2px;%3 }")
                    .arg(background_, foreground_, font_part));
}

void Button::resize_to_content() {
  if (!icon().isNull()) return;
  QFontMetrics fm(font());
  int h = fm.height() + 6;
  int w = width_chars_ > 0 ? width_chars_ * fm.horizontalAdvance(QLatin1Char('0')) + 4
                           : fm.horizontalAdvance(text()) + 6;
  setFixedSize(w, h);
}

}  // namespace lcs
