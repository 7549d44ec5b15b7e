// Frames and Clear drawn into the real window's surfaces, repaint included, without the 10 ms
// tick: an engine of its own over the window's surfaces and controls, whose pump shows what was
// drawn, handles what is pending without blocking and then ends the wait at once.
#include <QAbstractButton>
#include <QCoreApplication>
#include <functional>

#include "engine/commands.h"
#include "engine/run_loop.h"
#include "qt_run.h"
#include "ui/main_window.h"

namespace caldovan::bench {
namespace {

class BenchPump final : public EventPump {
 public:
  void ProcessEvents() override {
    window->FlushSurfaces();
    QCoreApplication::processEvents();
    if (onWait) onWait();
    Tim_Timer(*engine);
  }
  MainWindow* window = nullptr;
  Engine* engine = nullptr;
  std::function<void()> onWait;
};

// The shown window, its own activation done, and a second engine over its surfaces.
struct Bench {
  Bench() {
    pump.window = &window;
    pump.engine = &e;
    window.show();
    while (!window.Core().Activated) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Form_Activate(e);
    Show();
  }
  void Show() {
    window.FlushSurfaces();
    QCoreApplication::processEvents();
  }

  MainWindow window;
  BenchPump pump;
  Engine e{window.FrmSurface().Front(), window.PctSurface().Front(), window.PccSurface().Front(),
           window, pump};
};

// Continuous run: each iteration is one frame's wait (its repaint) and the next frame's drawing.
void BM_QtFrame(benchmark::State& state) {
  Bench b;
  b.e.s.Rotary = state.range(0) != 0;
  b.pump.onWait = [&] {
    if (!state.KeepRunning()) b.e.s.Running = false;
  };
  b.e.s.Running = true;
  RunCycle(b.e);
}

void BM_QtClear(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    BtClear_Click(b.e);
    b.Show();
  }
}

// A new chamber volume each iteration, as while turning, and its repaint.
void BM_QtVolumeCaption(benchmark::State& state) {
  Bench b;
  const DecimalSeparator separator(",");
  double volume = 1234.56789012345;
  for (auto _ : state) {
    volume += 0.0137;
    b.window.SetCaption(Ctl::Lb1, NumberText::Real(volume, separator).View());
    b.Show();
  }
}

void RegisterQtBenchmarks(const std::string& scale) {
  benchmark::RegisterBenchmark(("BM_QtFrame/scale:" + scale).c_str(), BM_QtFrame)
      ->ArgName("rotary")
      ->Arg(1)
      ->Arg(0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_QtClear/scale:" + scale).c_str(), BM_QtClear)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_QtVolumeCaption/scale:" + scale).c_str(), BM_QtVolumeCaption)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace caldovan::bench

int main(int argc, char** argv) {
  return caldovan::bench::QtBenchMain(argc, argv, &caldovan::bench::RegisterQtBenchmarks);
}
