// The real window under the user's regional settings: the real-number captions take the
// locale's decimal separator, and nothing else changes with the locale (no digit grouping in any
// number, integers and the energy label as plain digits).
//
// It runs once per locale, under the LC_ALL of its ctest entry; its main leaves the locale alone.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QTest>
#include <cstdlib>
#include <string>
#include <string_view>

#include "captions.h"
#include "ui/caption_label.h"
#include "ui/main_window.h"

namespace caldovan {
namespace {

struct Regional {
  std::string_view prefix;  // of LC_ALL
  std::string separator;
  std::string other;  // the separator that must not show
};

const Regional kRegions[] = {
    {"it_IT", ",", "."},
    {"en_US", ".", ","},
};

const Regional* ThisRun() {
  const char* locale = std::getenv("LC_ALL");
  if (locale == nullptr) return nullptr;
  for (const Regional& r : kRegions)
    if (std::string_view(locale).starts_with(r.prefix)) return &r;
  return nullptr;
}

class RegionalSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    region = ThisRun();
    if (region == nullptr) GTEST_SKIP() << "LC_ALL names none of the locales of this test";
    ASSERT_EQ(QLocale::system().decimalPoint().toStdString(), region->separator);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.Core().Activated; }));
  }

  // Most of these labels are hidden: their own record, not what Qt would show.
  std::string Caption(const char* label) const {
    return window.findChild<CaptionLabel*>(label)->Caption().toStdString();
  }

  void Click(const char* button) { window.findChild<QAbstractButton*>(button)->click(); }

  const Regional* region = nullptr;
  MainWindow window;
};

TEST_F(RegionalSettings, RealCaptionsTakeTheLocalesSeparator) {
  // The membrane's displacement after activation, 1.75 cm times the cosine of the crank angle.
  const std::string ds = Caption("LabS");
  EXPECT_NE(ds.find(region->separator), std::string::npos) << ds;
  for (const char* label : {"Lb1", "LabP", "LabF", "LabS", "LabEI"}) {
    const std::string text = Caption(label);
    EXPECT_TRUE(testing::IsGeneralNumberText(text, region->separator)) << label << " " << text;
    EXPECT_EQ(text.find(region->other), std::string::npos) << label << " " << text;
  }
}

TEST_F(RegionalSettings, NumbersOfThousandsShowNoGrouping) {
  // 5 litres puts the membrane chamber, and so Lb1, in the thousands.
  Click("OpV(3)");
  EXPECT_GE(std::stoi(Caption("Lb1")), 1000);
  EXPECT_TRUE(testing::IsGeneralNumberText(Caption("Lb1"), region->separator)) << Caption("Lb1");
  EXPECT_TRUE(testing::IsIntegerText(Caption("LabVf"))) << Caption("LabVf");

  // A revolution that closes on a large energy figure.
  EngineState& s = window.Core().s;
  s.a = s.b = kFullTurn;
  s.Revs = 1;
  s.Ecycle = 12345.25;
  Click("BtStep");
  EXPECT_EQ(Caption("LabE"), "12345");
}

}  // namespace
}  // namespace caldovan

int main(int argc, char** argv) {
  // The platform only; the locale is the one the test is run under.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
