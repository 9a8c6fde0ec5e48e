// The language chooser.

#include "app/set.h"

namespace lcs {

void set::language() {}
void set::lan2(QWidget*, Button*) {}
void set::lan(QWidget*, const QString&) {}

}  // namespace lcs
