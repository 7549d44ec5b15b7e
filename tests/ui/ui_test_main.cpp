#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "ui/startup.h"

int main(int argc, char** argv) {
  // Before the application exists: the platform and the number format are read at start-up.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 1);
  testing::InitGoogleTest(&argc, argv);
  // As the program starts it: at a scale of 1 or more.
  const std::unique_ptr<QApplication> app = caldovan::StartApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
