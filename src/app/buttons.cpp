// The registry of gate, lamp and line buttons named by the model's handles.

#include <QGuiApplication>

#include "app/set.h"

namespace lcs {

ManyButtons::ManyButtons(set& app) {
  // The offscreen platform has no pointer to grab (and says so on every attempt).
  if (app.win && app.win->isVisible() && !QWidget::mouseGrabber() &&
      QGuiApplication::platformName() != QLatin1String("offscreen")) {
    grabbed_ = app.win;
    grabbed_->grabMouse();
  }
}

ManyButtons::~ManyButtons() {
  if (grabbed_ && QWidget::mouseGrabber() == grabbed_) grabbed_->releaseMouse();
}

Button* set::button(ButtonHandle h) const {
  auto it = buttons_.find(h);
  return it == buttons_.end() ? nullptr : it->second;
}

ButtonHandle set::add_button(Button* b) {
  ButtonHandle h = next_button_++;
  buttons_.emplace(h, b);
  b->setObjectName(button_id(h));
  return h;
}

void set::destroy_button(ButtonHandle h) {
  auto it = buttons_.find(h);
  if (it == buttons_.end()) return;
  // Deferred: the button being destroyed may be the one whose click is being handled.
  it->second->hide();
  it->second->deleteLater();
  buttons_.erase(it);
}

QString set::button_id(ButtonHandle h) const { return QString::fromStdString(button_name(h)); }

std::string set::button_name(ButtonHandle h) { return "button" + std::to_string(h); }

const QPixmap& set::placed_image(GateKind k) const {
  const std::array<const QPixmap*, 6> images = {&im1, &im2, &im3, &im4, &im5, &im6};
  return *images[index_of(k)];
}

QString set::placed_colour(GateKind k) {
  static const char* const colours[] = {"#ff7f50", "#c71585", "#4169e1",
                                        "#228b22", "#8b4513", "#9400d3"};
  return colours[index_of(k)];
}

}  // namespace lcs
