// First-run setup and the terms window.

#include "app/set.h"

namespace lcs {

void set::start() {}
void set::check(QWidget*) {}
void set::open_terms_window(const QString&) {}

}  // namespace lcs
