// The core alone: state, mechanism, gas model and captions, over a window that discards calls.
#include <benchmark/benchmark.h>

#include "engine/commands.h"
#include "engine/operating_point.h"
#include "null_host.h"

namespace caldovan::bench {
namespace {

void BM_CoreFrame(benchmark::State& state) {
  NullHost host;
  Form_Activate(host.e);
  host.e.s.Rotary = state.range(0) != 0;
  for (auto _ : state) {
    BtStep_Click(host.e);
    benchmark::DoNotOptimize(host.e.s.Pm);
  }
}
BENCHMARK(BM_CoreFrame)->ArgName("rotary")->Arg(1)->Arg(0);

void BM_CoreClear(benchmark::State& state) {
  NullHost host;
  Form_Activate(host.e);
  for (auto _ : state) BtClear_Click(host.e);
}
BENCHMARK(BM_CoreClear);

void BM_CoreRecalibrate(benchmark::State& state) {
  NullHost host;
  Form_Activate(host.e);
  int16_t i = 0;
  for (auto _ : state) OpT_Click(host.e, static_cast<int16_t>(i++ & 3));
}
BENCHMARK(BM_CoreRecalibrate);

// A caption of the kind a frame writes: an indicator with its full 15 digits.
void BM_RealText(benchmark::State& state) {
  const DecimalSeparator point;
  double value = -0.0713281492;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberText::Real(value, point));
    value += 1e-9;
  }
}
BENCHMARK(BM_RealText);

}  // namespace
}  // namespace caldovan::bench
