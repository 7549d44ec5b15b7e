// A test fixture: the program's window, shown, its activation done.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "ui/main_window.h"

namespace caldovan {

class ShownWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.Core().Activated; }));
  }

  MainWindow window;
  const EngineState& s = window.Core().s;
};

}  // namespace caldovan
