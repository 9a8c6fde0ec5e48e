// Drawing lines and branches: right press, drag with the rubber band, release.

#include "app/set.h"
#include "circuit/line_geometry.h"

namespace lcs {

void set::can1_clicknow(int, int) {}
void set::can1_clickend(int, int) {}
void set::line_seisaku(int, int) {}
void set::line_set1(int, int, int) {}
ButtonHandle set::make_line_button(int label, int centre_y) {
  Button* b = new Button(win);
  b->set_font_size(7);
  b->set_label(QString::number(label));
  b->set_background(kLineButtonOff);
  b->set_foreground("#000000");
  b->place_centre(kLineButtonX, centre_y);
  b->set_press_handler([this](Button* pressed) { line_zikkou(pressed); });
  b->show();
  return add_button(b);
}

}  // namespace lcs
