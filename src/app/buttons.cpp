// The registry of gate, lamp and line buttons named by the model's handles.

#include "app/set.h"

namespace lcs {

CanvasButton* set::button(ButtonHandle h) const { return can1 ? can1->button(h) : nullptr; }

ButtonHandle set::add_button() {
  const ButtonHandle h = next_button_++;
  can1->add_button(h);
  return h;
}

// The canvas deletes it when the event loop next runs: the button being destroyed may be the one
// whose click is being handled.
void set::destroy_button(ButtonHandle h) {
  if (can1) can1->remove_button(h);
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
