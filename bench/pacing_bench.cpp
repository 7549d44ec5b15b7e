// The real window turning after Go, paced by its own 10 ms timer: seconds per revolution, counted
// exactly from the crank angle and Revs, and the process's processor time while turning and after
// Stop, as a percentage of one core; beside it, in the same run, the same window with plain
// surfaces and a bare window that only takes the same timer's ticks.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "model/engine_state.h"
#include "model/rounding.h"
#include "qt_run.h"
#include "ui/main_window.h"

namespace caldovan::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::chrono::milliseconds kSettle{1000};
constexpr std::chrono::milliseconds kTurning{10000};  // a little over three revolutions
constexpr std::chrono::milliseconds kStopped{4000};

struct Sample {
  Clock::time_point wall;
  double cpu = 0;  // seconds, user and system
  double revs = 0;
  double a = 0;
};

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Sample Take(const EngineState& s) {
  return {Clock::now(), ProcessorSeconds(), static_cast<double>(s.Revs), s.a};
}

// Frames between two samples taken between frames of a forward run: every revolution is one wrap
// of `a` by the full turn, every frame one crank step.
double FramesBetween(const Sample& from, const Sample& to, const EngineState& s) {
  double step = kHalfTurn / s.StepDiv;
  return RoundToInt32(((to.revs - from.revs) * kFullTurn + to.a - from.a) / step);
}

double CorePercent(const Sample& from, const Sample& to) {
  return 100 * (to.cpu - from.cpu) / Seconds(to.wall - from.wall).count();
}

void Wait(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Figures {
  double frames = 0;
  double perRevolution = 0;    // seconds
  double revolutionError = 0;  // percent of the nominal revolution, 2 StepDiv ticks
  double turning = 0;          // percent of a core
  double stopped = 0;
};

// Go, a run of `kTurning`, Stop, and `kStopped` standing still.
Figures MeasureWindow(Repaint repaint) {
  MainWindow window(repaint);
  const EngineState& s = window.Core().s;
  window.show();
  while (!window.Core().Activated) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  auto& go = *window.findChild<QAbstractButton*>("BtGo");
  auto& stop = *window.findChild<QAbstractButton*>("BtStop");

  Sample begin, end;
  // Go returns only when its run ends: the samples and the Stop are armed first.
  QTimer::singleShot(kSettle, Qt::PreciseTimer, &window, [&] { begin = Take(s); });
  QTimer::singleShot(kSettle + kTurning, Qt::PreciseTimer, &window, [&] {
    end = Take(s);
    stop.click();
  });
  go.click();

  Wait(kSettle);
  Sample idleBegin = Take(s);
  Wait(kStopped);
  Sample idleEnd = Take(s);

  Figures figures;
  // A revolution is two half turns of StepDiv frames each.
  double framesPerRevolution = 2 * s.StepDiv;
  figures.frames = FramesBetween(begin, end, s);
  figures.perRevolution =
      Seconds(end.wall - begin.wall).count() * framesPerRevolution / figures.frames;
  const double nominal = framesPerRevolution * Seconds(kTickInterval).count();
  figures.revolutionError = 100 * (figures.perRevolution / nominal - 1);
  figures.turning = CorePercent(begin, end);
  figures.stopped = CorePercent(idleBegin, idleEnd);
  return figures;
}

// The floor: a window of the same size that does nothing but take the same timer's ticks.
double MeasureBareTimer() {
  QWidget window;
  window.setFixedSize(ClientSize());
  window.show();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(kTickInterval);
  QObject::connect(&tick, &QTimer::timeout, &window, [] {});
  tick.start();
  Wait(kSettle);
  EngineState none;
  Sample begin = Take(none);
  Wait(kStopped);
  return CorePercent(begin, Take(none));
}

// Each iteration measures the program, the same program with plain surfaces (whole clear, whole
// repaint) and the bare timer one after the other, so that all three see the same machine.
void BM_Pacing(benchmark::State& state) {
  for (auto _ : state) {
    const Figures ours = MeasureWindow(Repaint::ChangedPixels);
    const Figures plain = MeasureWindow(Repaint::Whole);
    const double bare = MeasureBareTimer();
    state.counters["frames"] = ours.frames;
    state.counters["s_per_rev"] = ours.perRevolution;
    state.counters["rev_error_pct"] = ours.revolutionError;
    state.counters["cpu_turning_pct"] = ours.turning;
    state.counters["cpu_stopped_pct"] = ours.stopped;
    state.counters["plain_turning_pct"] = plain.turning;
    state.counters["plain_stopped_pct"] = plain.stopped;
    state.counters["plain_s_per_rev"] = plain.perRevolution;
    state.counters["bare_timer_pct"] = bare;
    state.counters["stopped_per_bare"] = ours.stopped / bare;
  }
}

void RegisterPacingBenchmarks(const std::string& scale) {
  benchmark::RegisterBenchmark(("BM_Pacing/scale:" + scale).c_str(), BM_Pacing)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kSecond);
}

}  // namespace
}  // namespace caldovan::bench

int main(int argc, char** argv) {
  return caldovan::bench::QtBenchMain(argc, argv, &caldovan::bench::RegisterPacingBenchmarks);
}
