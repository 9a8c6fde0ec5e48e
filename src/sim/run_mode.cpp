// Run mode, the reset of values and the input toggles; showing an evaluation.

#include "app/set.h"

namespace lcs {

void set::zikkou() {}
void set::zikkou1() {}
void set::Nzikkou() {}
void set::line_zikkou(Button*) {}

}  // namespace lcs
