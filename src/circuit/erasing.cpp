// Erasing lines, gates and lamps. Nothing leaves a list: erased entries stay as empty entries and
// tombstones, so every number stays valid.

#include "app/set.h"

namespace lcs {

void set::line_syou(int) {}

}  // namespace lcs
