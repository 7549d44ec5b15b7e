// The real window turning after Go, paced by its own 10 ms timer: seconds per revolution, counted
// exactly from the crank angle and Revs, and the process's processor time while turning and after
// Stop, as a percentage of one core; beside it, in the same run, the same window without each of
// its savings in turn, the plain window and a bare window that only takes the same timer's ticks.
// When the X server's process is known ($CALDOVAN_XSERVER_PID, as tests/xserver.py run sets it),
// its processor time over the same spans too. Each round also prints its figures as a table on
// the standard error.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "model/engine_state.h"
#include "model/rounding.h"
#include "qt_run.h"
#ifdef CALDOVAN_COUNT_ALLOCATIONS
#include "alloc_count.h"
#endif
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
  double cpu = 0;      // seconds, user and system
  double xserver = 0;  // the same, of the X server, when known
  long allocations = 0;
  double revs = 0;
  double a = 0;
};

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The X server's process, from the environment; none offscreen, or when it is not a number.
std::optional<pid_t> XServerPid() {
  const char* text = std::getenv("CALDOVAN_XSERVER_PID");
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

const std::optional<pid_t> xserverPid = XServerPid();

// The machine's load averages over 1, 5 and 15 minutes, as uptime prints them.
std::string LoadAverage() {
  double load[3] = {};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

// User and system time of another process, from /proc/PID/stat; 0 when it cannot be read. Reads
// without allocating, so as not to count among the allocations it samples beside.
double ProcessorSeconds(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char stat[1024];
  const ssize_t n = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (n <= 0) return 0;
  stat[n] = '\0';
  // The command's name, in parentheses, may hold spaces: the fields are counted after it.
  const char* field = std::strrchr(stat, ')');
  if (field == nullptr) return 0;
  // State is the first field after the name; utime and stime the 12th and 13th.
  for (int i = 0; i < 12 && field != nullptr; ++i) field = std::strchr(field + 1, ' ');
  if (field == nullptr) return 0;
  char* end = nullptr;
  const unsigned long long user = std::strtoull(field, &end, 10);
  const unsigned long long system = std::strtoull(end, nullptr, 10);
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long AllocationsSoFar() {
#ifdef CALDOVAN_COUNT_ALLOCATIONS
  return Allocations();
#else
  return 0;
#endif
}

Sample Take(const EngineState& s) {
  return {Clock::now(),
          ProcessorSeconds(),
          xserverPid ? ProcessorSeconds(*xserverPid) : 0,
          AllocationsSoFar(),
          static_cast<double>(s.Revs),
          s.a};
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

double XServerPercent(const Sample& from, const Sample& to) {
  return 100 * (to.xserver - from.xserver) / Seconds(to.wall - from.wall).count();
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
  double xserverTurning = 0;  // the X server, over the same spans
  double xserverStopped = 0;
  double allocationsPerFrame = 0;
};

// Go, a run of `kTurning`, Stop, and `kStopped` standing still.
Figures MeasureWindow(Savings savings) {
  MainWindow window(savings);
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
  figures.xserverTurning = XServerPercent(begin, end);
  figures.xserverStopped = XServerPercent(idleBegin, idleEnd);
  figures.allocationsPerFrame =
      static_cast<double>(end.allocations - begin.allocations) / figures.frames;
  return figures;
}

struct BareFigures {
  double cpu = 0;  // percent of a core
  double xserver = 0;
  double allocationsPerTick = 0;
};

// The floor: a window of the same size that does nothing but take the same timer's ticks.
BareFigures MeasureBareTimer() {
  QWidget window;
  window.setFixedSize(ClientSize());
  window.show();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(kTickInterval);
  long ticks = 0;
  QObject::connect(&tick, &QTimer::timeout, &window, [&ticks] { ++ticks; });
  tick.start();
  Wait(kSettle);
  EngineState none;
  const Sample begin = Take(none);
  const long ticksBefore = ticks;
  Wait(kStopped);
  const Sample end = Take(none);
  const long ticksDuring = ticks - ticksBefore;
  return {
      CorePercent(begin, end), XServerPercent(begin, end),
      static_cast<double>(end.allocations - begin.allocations) / static_cast<double>(ticksDuring)};
}

// The program's window without one of its savings.
struct Without {
  const char* name;  // the saving's, in its counters
  const char* what;  // in the table
  Savings savings;
};

constexpr Without kWithout[] = {
    {"kept_outlines", "without kept outlines", {.keptOutlines = false}},
    {"painted_markers", "without painted markers", {.paintedMarkers = false}},
};

// The program and its X server together, while turning.
double WithXServer(const Figures& f) {
  return f.turning + f.xserverTurning;
}

void PrintRow(const char* what, double program, double xserver, double allocations,
              double perRevolution) {
  std::fprintf(stderr, "  %-24s %8.2f %8.2f %8.2f %10.1f %9.4f\n", what, program, xserver,
               program + xserver, allocations, perRevolution);
}

// The windows of a round, numbered: the program's, the program's without each saving, and the
// plain one, with plain surfaces (whole clear, whole repaint) and none of the savings.
constexpr size_t kWindows = std::size(kWithout) + 2;

Figures MeasureWindow(size_t number) {
  if (number == 0) return MeasureWindow(Savings{});
  if (number < kWindows - 1) return MeasureWindow(kWithout[number - 1].savings);
  return MeasureWindow(kNoSavings);
}

// Each iteration measures the windows of a round and the bare timer one after the other, so that
// all of them see the same machine; every other one the other way round, so that a load that
// rises or falls over a round weighs on all of them alike over two.
void BM_Pacing(benchmark::State& state) {
  static int rounds = 0;
  for (auto _ : state) {
    const bool backward = rounds++ % 2 != 0;
    BareFigures bare;
    if (backward) bare = MeasureBareTimer();
    std::array<Figures, kWindows> figures;
    for (size_t k = 0; k < kWindows; ++k) {
      const size_t number = backward ? kWindows - 1 - k : k;
      figures[number] = MeasureWindow(number);
    }
    if (!backward) bare = MeasureBareTimer();
    const Figures& ours = figures.front();
    const Figures& plain = figures.back();
    const std::span<const Figures> without(&figures[1], std::size(kWithout));
    auto& c = state.counters;
    c["frames"] = ours.frames;
    c["s_per_rev"] = ours.perRevolution;
    c["rev_error_pct"] = ours.revolutionError;
    c["cpu_turning_pct"] = ours.turning;
    c["cpu_stopped_pct"] = ours.stopped;
    c["plain_turning_pct"] = plain.turning;
    c["plain_stopped_pct"] = plain.stopped;
    c["plain_s_per_rev"] = plain.perRevolution;
    c["bare_timer_pct"] = bare.cpu;
    // Ratios in the same run: the machine's speed and load cancel out, mostly.
    c["turning_per_bare"] = ours.turning / bare.cpu;
    c["turning_per_plain"] = ours.turning / plain.turning;
    c["stopped_per_bare"] = ours.stopped / bare.cpu;
    if (xserverPid) {
      c["xserver_turning_pct"] = ours.xserverTurning;
      c["xserver_stopped_pct"] = ours.xserverStopped;
      c["plain_xserver_turning_pct"] = plain.xserverTurning;
      c["bare_xserver_pct"] = bare.xserver;
      // The program and its X server together.
      c["with_x_turning_per_bare"] = WithXServer(ours) / (bare.cpu + bare.xserver);
      c["with_x_turning_per_plain"] = WithXServer(ours) / WithXServer(plain);
    }
#ifdef CALDOVAN_COUNT_ALLOCATIONS
    c["allocs_per_frame"] = ours.allocationsPerFrame;
    c["plain_allocs_per_frame"] = plain.allocationsPerFrame;
    c["bare_allocs_per_tick"] = bare.allocationsPerTick;
#endif
    // What each saving buys: points of a core, of the program with its X server (when known),
    // and the share of the allocations per frame that it spares.
    for (size_t i = 0; i < std::size(kWithout); ++i) {
      const std::string name = kWithout[i].name;
      c["no_" + name + "_turning_pct"] = without[i].turning;
      if (xserverPid) c["no_" + name + "_xserver_turning_pct"] = without[i].xserverTurning;
      c[name + "_saves_pts"] = WithXServer(without[i]) - WithXServer(ours);
#ifdef CALDOVAN_COUNT_ALLOCATIONS
      c["no_" + name + "_allocs_per_frame"] = without[i].allocationsPerFrame;
      c[name + "_spares_allocs_pct"] =
          100 * (1 - ours.allocationsPerFrame / without[i].allocationsPerFrame);
#endif
    }

    std::fprintf(stderr, "scale %s, turning, %% of a core; load %s\n",
                 std::getenv("QT_SCALE_FACTOR"), LoadAverage().c_str());
    std::fprintf(stderr, "  %-24s %8s %8s %8s %10s %9s\n", "", "program", "X server", "both",
                 "allocs/fr", "s/rev");
    PrintRow("the window", ours.turning, ours.xserverTurning, ours.allocationsPerFrame,
             ours.perRevolution);
    for (size_t i = 0; i < std::size(kWithout); ++i)
      PrintRow(kWithout[i].what, without[i].turning, without[i].xserverTurning,
               without[i].allocationsPerFrame, without[i].perRevolution);
    PrintRow("plain", plain.turning, plain.xserverTurning, plain.allocationsPerFrame,
             plain.perRevolution);
    std::fprintf(stderr, "  %-24s %8.2f %8.2f %8.2f %10.1f\n", "bare timer (per tick)", bare.cpu,
                 bare.xserver, bare.cpu + bare.xserver, bare.allocationsPerTick);
    std::fprintf(stderr,
                 "  stopped: the window %.2f %%, X server %.2f %%; %.2f times the bare timer\n",
                 ours.stopped, ours.xserverStopped, ours.stopped / bare.cpu);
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
