#include <gtest/gtest.h>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

class StartupTest : public AppTest {};

TEST_F(StartupTest, MainWindowHasTitleAndCanvas) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  EXPECT_EQ(s.win->windowTitle().toStdString(), "Logic circuit simulator");
  EXPECT_EQ(s.can1->pos(), QPoint(-2, -2));
  EXPECT_EQ(colour_at(100, 700), "#AA0000");
  EXPECT_EQ(colour_at(60, 5), "green");
}

}  // namespace
}  // namespace lcs::testing
