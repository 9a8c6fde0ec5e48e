// Connecting the open line to gate inputs and lamps, and starting lines at gate outputs.

#include "app/set.h"

namespace lcs {

void set::but1(GateList&, int, int, int) {}
void set::Rh(int, int, int) {}

}  // namespace lcs
