// Placing gates and lamps: the placement half of the canvas's left press.

#include <array>
#include <utility>

#include "app/set.h"
#include "app/undo.h"
#include "circuit/colours.h"
#include "platform/canvas_button.h"

namespace lcs {

namespace {

// The gate number of a new gate: the kind's counter, increased. The record is appended, so it
// lands at that index as long as the counter tracks the list (it always does when the program
// made both). A click on the button reaches the gate by that number, the button's tag.
void place_gate(set& s, GateKind k, int x, int y) {
  int& counter = s.model.counter(k);
  const int n = ++counter;
  ButtonHandle h = s.make_gate_button(k, n, x, y);
  s.model.gates(k).push_back(GateRecord{h, 0, 0, 0, x, y});
}

void place_lamp(set& s, int x, int y) {
  const int m = ++s.model.Rh;
  ButtonHandle h = s.make_lamp_button(m, x, y);
  s.model.butH.push_back(LampRecord{h, 0, x, y});
}

}  // namespace

void set::can1_click(int x, int y) {
  // The press opens a gesture: a segment that its release commits is undone with its drag.
  history().press();
  // Erase mode is any background of the Erase button but the idle one, and needs no open line.
  if (but4 && !is_idle(but4) && model.canN == 0) erase_scan(x, y);

  // Each highlighted kind places one; the line tool places nothing here.
  UndoStep step(*this);
  for (GateKind k : kAllGateKinds)
    if (is_highlighted(palette_button(k))) place_gate(*this, k, x, y);
  if (is_highlighted(buth)) place_lamp(*this, x, y);
}

ButtonHandle set::make_gate_button(GateKind k, int n, int x, int y) {
  const ButtonHandle h = add_button();
  CanvasButton* b = button(h);
  // The image first: it gives the size, so the number is never measured as a label.
  b->set_image(placed_image(k));
  b->set_label(QString::number(n));
  b->set_background(traits(k).placed_colour);
  b->place_centre(x, y);
  // Named as its palette button, with its number. The text before the number is made once per
  // kind and language and shared by every gate of the kind.
  static std::array<std::pair<QString, QString>, kGateKinds> before;  // tip, tip + " "
  const QString tip = text(traits(k).tip);
  auto& [known_tip, prefix] = before[index_of(k)];
  if (prefix.isNull() || known_tip != tip) {
    known_tip = tip;
    prefix = tip + QLatin1Char(' ');
  }
  b->set_name_around_label(prefix, QString());
  b->set_tag(static_cast<int>(index_of(k)), n);
  return h;
}

ButtonHandle set::make_lamp_button(int m, int x, int y) {
  const ButtonHandle h = add_button();
  CanvasButton* b = button(h);
  b->set_font_size(8);
  b->set_label(kLampGlyph);
  b->set_background(kLampDark);
  b->place_centre(x, y);
  b->set_name(text(Text::LampTip));  // as the lamp's palette button
  b->set_tag(kLampButtonTag, m);
  return h;
}

}  // namespace lcs
