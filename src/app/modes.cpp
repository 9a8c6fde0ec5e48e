// Tool modes: the mode lives in the backgrounds of the mode and palette buttons and the run flag.

#include "app/set.h"

namespace lcs {

void set::but(const std::array<QString, 8>&) {}
void set::seisaku() {}
void set::syoukyo() {}
void set::yazirusi() {}
void set::web() {}
void set::mode_reset(Button*) {}
void set::hide_palette() {}

}  // namespace lcs
