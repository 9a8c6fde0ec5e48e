// Drawing lines and branches: right press, drag with the rubber band, release.

#include "app/set.h"

namespace lcs {

void set::can1_clicknow(int, int) {}
void set::can1_clickend(int, int) {}
void set::line_seisaku(int, int) {}
void set::line_set1(int, int, int) {}
ButtonHandle set::make_line_button(int, int) { return kNoButton; }

}  // namespace lcs
