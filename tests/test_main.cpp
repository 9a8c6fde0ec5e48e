// Test entry point: Qt needs its application object before any widget exists.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/qt_setup.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  lcs::prepare_qt_environment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
