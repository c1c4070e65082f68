// Test entry for the view tests: one QApplication (offscreen) for the whole run.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "VoQtView.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  VoQtAwaitQtThreadsAtExit();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
