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

// The gate or lamp the button stands for, at its place: its record says where it is.
void set::click_canvas_button(CanvasButton& b) {
  const int kind = b.tag_kind(), n = b.tag_index();
  if (kind >= 0 && kind < kGateKinds) {
    GateList& list = model.gates(kAllGateKinds[kind]);
    if (n >= 0 && static_cast<size_t>(n) < list.size()) but1(list, n, list[n].x, list[n].y);
  } else if (kind == kLampButtonTag) {
    if (n >= 0 && static_cast<size_t>(n) < model.butH.size())
      Rh(n, model.butH[n].x, model.butH[n].y);
  }
}

void set::press_canvas_button(CanvasButton& b) {
  if (b.tag_kind() == kLineButtonTag) line_zikkou(&b);
}

const QPixmap& set::placed_image(GateKind k) const { return placed_images[index_of(k)].pixmap(); }

}  // namespace lcs
