// The Save and Open commands.

#include "app/set.h"

namespace lcs {

void set::fairu() {}
void set::open() {}
void set::hozon_t() {}
void set::open_f() {}

}  // namespace lcs
