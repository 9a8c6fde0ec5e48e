// Placing gates and lamps: the placement half of the canvas's left press.

#include "app/set.h"

namespace lcs {

void set::can1_click(int, int) {}

ButtonHandle set::make_gate_button(GateKind k, int n, int x, int y) {
  Button* b = new Button(win);
  b->set_label(QString::number(n));
  b->set_image(placed_image(k));
  b->set_background(placed_colour(k));
  b->place_centre(x, y);
  b->show();
  return add_button(b);
}

ButtonHandle set::make_lamp_button(int x, int y) {
  Button* b = new Button(win);
  b->set_font_size(8);
  b->set_label(QString::fromUtf8("\U0001F4A1"));
  b->set_background(kLampDark);
  b->place_centre(x, y);
  b->show();
  return add_button(b);
}

void set::open_set(GateList& list, int n, int x, int y, int flag) {
  if (flag == 0) {
    if (n < 0 || static_cast<size_t>(n) >= list.size()) return;
    Button* b = button(list[n].button);
    if (!b) return;
    GateList* l = &list;
    b->set_command([this, l, n, x, y] { but1(*l, n, x, y); });
  } else if (flag == 1) {
    if (n < 0 || static_cast<size_t>(n) >= model.butH.size()) return;
    Button* b = button(model.butH[n].button);
    if (!b) return;
    b->set_command([this, n, x, y] { Rh(n, x, y); });
  }
}

}  // namespace lcs
