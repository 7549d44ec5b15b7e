// Where a surface draws again after a clear: every pixel that a call not common to both frames
// reaches, and as few others as the rectangles allow.
#include <gtest/gtest.h>

#include <QRegion>
#include <random>
#include <vector>

#include "ui/damage.h"
#include "ui/frame_difference.h"

namespace caldovan {
namespace {

const QRect kImage(0, 0, 1000, 600);

QRegion Covered(const Damage& damage) {
  QRegion covered;
  for (const QRect& r : damage.Rects()) covered += r;
  return covered;
}

DeviceShape Box(int left, int top, int size = 10) {
  DeviceShape shape;
  shape.kind = DeviceShape::Kind::FilledBox;
  shape.from = QPoint(left, top);
  shape.to = QPoint(left + size - 1, top + size - 1);
  shape.reach = QRect(shape.from, shape.to);
  return shape;
}

TEST(Damage, CoversEveryRectangleAddedWithinTheImageHoweverManyThereAre) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(-100, 1100);
  std::uniform_int_distribution<int> side(1, 120);
  Damage damage(kImage);
  QRegion added;
  for (int i = 0; i < 500; ++i) {
    const QRect r(at(random), at(random), side(random), side(random));
    damage.Add(r);
    added += r & kImage;
    ASSERT_TRUE((added - Covered(damage)).isEmpty()) << "after " << i + 1;
    ASSERT_LE(damage.Rects().size(), Damage::kCapacity);
    for (const QRect& kept : damage.Rects()) ASSERT_TRUE(kImage.contains(kept));
  }
}

TEST(Damage, MergesNeighboursButKeepsDistantRectanglesApart) {
  Damage damage(kImage);
  damage.Add(QRect(10, 10, 20, 20));
  damage.Add(QRect(30, 10, 20, 20));  // touching: one rectangle covers both exactly
  damage.Add(QRect(15, 15, 5, 5));    // inside
  damage.Add(QRect(800, 500, 20, 20));
  damage.Add(QRect(-50, -50, 10, 10));  // off the image
  ASSERT_EQ(damage.Rects().size(), 2u);
  EXPECT_EQ(damage.Rects()[0], QRect(10, 10, 40, 20));
  EXPECT_EQ(damage.Rects()[1], QRect(800, 500, 20, 20));
  EXPECT_TRUE(damage.Reaches(QRect(45, 25, 100, 100)));
  EXPECT_FALSE(damage.Reaches(QRect(60, 10, 100, 100)));
}

TEST(FrameDifference, TheReachesOfTheCallsNotCommonToBothFrames) {
  // Far enough apart not to be merged.
  const DeviceShape a = Box(0, 0), b = Box(300, 0), c = Box(600, 0, 100), d = Box(900, 0);
  const DeviceShape moved = Box(600, 300, 100);
  const DeviceShape nudged = Box(601, 1, 100);
  DeviceShape recoloured = nudged;
  recoloured.colour = kRed;
  struct Row {
    const char* what;
    std::vector<DeviceShape> before, now;
    std::vector<QRect> differing;
  };
  const std::vector<Row> rows{
      {"the same calls", {a, b, c, d}, {a, b, c, d}, {}},
      {"one moved", {a, b, c, d}, {a, b, moved, d}, {c.reach, moved.reach}},
      // In the same place in the order and of the same colour, a filled box changes only the
      // pixels that one of the two covers.
      {"one nudged",
       {a, b, c, d},
       {a, b, nudged, d},
       {QRect(600, 0, 100, 1), QRect(600, 1, 1, 99), QRect(601, 100, 100, 1),
        QRect(700, 1, 1, 99)}},
      // In another colour, both; they overlap so much that one rectangle holds them.
      {"one nudged and recoloured", {a, b, c, d}, {a, b, recoloured, d}, {QRect(600, 0, 101, 101)}},
      {"one added", {a, b, d}, {a, b, c, d}, {c.reach}},
      {"one left out", {a, b, c, d}, {a, c, d}, {b.reach}},
      {"the last ones left out", {a, b, c, d}, {a, b}, {c.reach, d.reach}},
      // The order of drawing decides where calls overlap: not in the same order, not common.
      {"two swapped", {a, b, c, d}, {a, c, b, d}, {b.reach}},
      {"nothing before", {}, {a, b}, {a.reach, b.reach}},
      {"nothing now", {a, b}, {}, {a.reach, b.reach}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Damage damage(kImage);
    AddDifferences(row.before, row.now, kImage, damage);
    QRegion expected;
    for (const QRect& r : row.differing) expected += r;
    EXPECT_EQ(Covered(damage), expected);
  }
}

TEST(FrameDifference, CopiesOnlyThePixelsThatDifferAndSaysWhere) {
  QImage from(64, 32, QImage::Format_RGB32), to(64, 32, QImage::Format_RGB32);
  from.fill(Qt::white);
  to.fill(Qt::white);
  EXPECT_TRUE(CopyDifferences(from, to, from.rect()).isEmpty());
  from.setPixel(3, 5, qRgb(1, 2, 3));
  from.setPixel(40, 20, qRgb(1, 2, 3));
  from.setPixel(50, 30, qRgb(1, 2, 3));  // outside the area
  EXPECT_EQ(CopyDifferences(from, to, QRect(0, 0, 48, 24)), QRect(QPoint(3, 5), QPoint(40, 20)));
  EXPECT_EQ(to.pixel(3, 5), qRgb(1, 2, 3));
  EXPECT_EQ(to.pixel(40, 20), qRgb(1, 2, 3));
  EXPECT_EQ(to.pixel(50, 30), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace caldovan
