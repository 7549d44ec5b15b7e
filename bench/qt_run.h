// The main of the benchmarks that need a QApplication. The device pixel ratio is fixed when the
// application starts, so each ratio runs in a process of its own: without --scale=N the program
// runs itself once with --scale=1 and once with --scale=2, passing on its other arguments.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/startup.h"

namespace caldovan::bench {

inline constexpr std::string_view kScaleFlag = "--scale=";

// Registers the benchmarks of one run; `scale` is the ratio's text, for the benchmarks' names.
using Register = void (*)(const std::string& scale);

inline int RunScale(char* self, std::vector<char*> args, const char* scale) {
  std::string flag = std::string(kScaleFlag) + scale;
  args.insert(args.begin(), self);
  args.push_back(flag.data());
  args.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    execv("/proc/self/exe", args.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

inline int QtBenchMain(int argc, char** argv, Register registerBenchmarks) {
  std::vector<char*> rest;
  const char* scale = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kScaleFlag)) {
      scale = argv[i] + kScaleFlag.size();
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (scale == nullptr) {
    int failed = 0;
    for (const char* s : {"1", "2"}) failed |= RunScale(argv[0], rest, s);
    return failed;
  }

  // Before the application exists: both are read when it starts. The platform can be overridden
  // (QT_QPA_PLATFORM=xcb under Xvfb).
  setenv("QT_SCALE_FACTOR", scale, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 1);
  // As the program itself starts.
  SendImagesThroughTheSocket();
  rest.insert(rest.begin(), argv[0]);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  QApplication app(count, rest.data());
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
  benchmark::AddCustomContext("qt_scale_factor", scale);
  registerBenchmarks(scale);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace caldovan::bench
