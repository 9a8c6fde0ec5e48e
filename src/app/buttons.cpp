// The registry of gate, lamp and line buttons named by the model's handles.

#include "app/set.h"
#include "platform/canvas_widget.h"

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

const QPixmap& set::placed_image(GateKind k) const { return placed_images[index_of(k)].pixmap(); }

}  // namespace lcs
