/*
 * Prepares the work folder before each test and builds the application only on request.
 */
#include "app_fixture.h"

#include <QApplication>

namespace lcs::testing {

void AppTest::SetUp() { work.skip_first_run(); }

void AppTest::TearDown() {
  app.reset();
  QApplication::processEvents();
}

// Without a prior TearDown, the new object is constructed before the old one is destroyed.
set& AppTest::start_app() {
  app = std::make_unique<set>(dialogs);
  return *app;
}

std::string AppTest::colour_at(int x, int y) const {
  auto c = app->can1->store().colour_at(x, y);
  return c ? *c : std::string();
}

}  // namespace lcs::testing
