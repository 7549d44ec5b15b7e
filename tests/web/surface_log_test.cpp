// The log that lets the page draw its pictures again at a new pixel ratio: a replay must draw
// exactly what the surface shows, and a full log must stay within its room.
#include "web/surface_log.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace caldovan {
namespace {

using testing::RecordingSurface;

void DrawSome(Surface& s, double shift) {
  s.Line(0 + shift, 800, 1800, 800, kBlack, LineMode::Plain);
  s.Line(1090, 3280, 1140 + shift, 3230, kRed, LineMode::FilledBox);
  s.Line(1090, 3280, 1140, 3230 - shift, kBlack, LineMode::Box);
  s.Circle(5300, 3800 + shift, 1000, kBlack);
  s.Arc(5300, 3800, 1305 + shift, Rgb(150, 150, 150), 3.5, 0.5);
}

// A clear, then everything since the last clear, in order and with the same numbers.
TEST(SurfaceLog, ReplaysTheCallsSinceTheLastClear) {
  RecordingSurface target(SurfaceId::Pct);
  SurfaceLog log(target, 16);
  DrawSome(log, 0);
  log.Clear();
  DrawSome(log, 7.25);
  RecordingSurface since(SurfaceId::Pct);
  DrawSome(since, 7.25);
  const std::size_t shown = target.calls.size();
  log.Replay();
  log.Replay();
  EXPECT_EQ(target.Listing(shown), "clear\n" + since.Listing() + "clear\n" + since.Listing());
  EXPECT_EQ(log.Id(), SurfaceId::Pct);
}

// Once full, the log draws every call still but keeps no more, until the next clear; a replay
// then draws the calls it kept.
TEST(SurfaceLog, AFullLogDrawsOnAndKeepsWhatItHolds) {
  RecordingSurface target(SurfaceId::Pct);
  SurfaceLog log(target, 3);
  DrawSome(log, 0);
  EXPECT_EQ(target.calls.size(), 5u);
  EXPECT_EQ(log.Size(), 3u);
  EXPECT_TRUE(log.Overflowed());
  RecordingSurface kept(SurfaceId::Pct);
  DrawSome(kept, 0);
  kept.calls.resize(3);
  log.Replay();
  EXPECT_EQ(target.Listing(5), "clear\n" + kept.Listing());

  log.Clear();
  EXPECT_FALSE(log.Overflowed());
  EXPECT_EQ(log.Size(), 0u);
  DrawSome(log, 1);
  EXPECT_EQ(log.Size(), 3u);
}

}  // namespace
}  // namespace caldovan
