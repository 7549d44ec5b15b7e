// The window's frames allocate nothing in our own code. Qt allocates on every repaint (its
// regions, its painters), which the benchmark counts; here an operator new counts only when the
// code that asked for it was compiled into this program, or is the C++ library working for it
// (a std::string that grows, say).
#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QRegion>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counting_new.h"
#include "ui/main_window.h"

namespace {

struct Range {
  std::uintptr_t begin = 0, end = 0;
  bool Holds(std::uintptr_t a) const { return a >= begin && a < end; }
};

// The executable code of this program and of the C++ library, found once.
struct CodeRanges {
  std::vector<Range> program, cxxLibrary;
};

int AddObject(dl_phdr_info* info, size_t, void* data) {
  auto& ranges = *static_cast<CodeRanges*>(data);
  // The program itself comes first, without a name.
  std::vector<Range>* into = nullptr;
  if (ranges.program.empty() && info->dlpi_name[0] == '\0') {
    into = &ranges.program;
  } else if (std::strstr(info->dlpi_name, "libstdc++") != nullptr) {
    into = &ranges.cxxLibrary;
  }
  if (into == nullptr) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& h = info->dlpi_phdr[i];
    if (h.p_type == PT_LOAD && (h.p_flags & PF_X) != 0) {
      into->push_back({info->dlpi_addr + h.p_vaddr, info->dlpi_addr + h.p_vaddr + h.p_memsz});
    }
  }
  return 0;
}

bool In(const std::vector<Range>& ranges, std::uintptr_t a) {
  for (const Range& r : ranges) {
    if (r.Holds(a)) return true;
  }
  return false;
}

CodeRanges code;
std::atomic<bool> counting{false};
std::atomic<long> ours{0};

struct Frames {
  std::array<std::uintptr_t, 48> ip{};
  int count = 0;
};

_Unwind_Reason_Code AddFrame(_Unwind_Context* context, void* data) {
  auto& frames = *static_cast<Frames*>(data);
  if (frames.count == static_cast<int>(frames.ip.size())) return _URC_END_OF_STACK;
  frames.ip[static_cast<size_t>(frames.count++)] = _Unwind_GetIP(context);
  return _URC_NO_REASON;
}

// Whether the code that called into the C++ library at `caller` is ours: the first frame above
// the library's own.
bool CxxLibraryWorksForUs(std::uintptr_t caller) {
  Frames frames;
  _Unwind_Backtrace(&AddFrame, &frames);
  int i = 0;
  while (i < frames.count && frames.ip[static_cast<size_t>(i)] != caller) ++i;
  while (i < frames.count && In(code.cxxLibrary, frames.ip[static_cast<size_t>(i)])) ++i;
  return i < frames.count && In(code.program, frames.ip[static_cast<size_t>(i)]);
}

}  // namespace

void CountAllocation(void* caller) {
  if (!counting.load()) return;
  const auto a = reinterpret_cast<std::uintptr_t>(caller);
  if (In(code.program, a) || (In(code.cxxLibrary, a) && CxxLibraryWorksForUs(a))) ++ours;
}

namespace caldovan {
namespace {

class UiAllocation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (code.program.empty()) dl_iterate_phdr(&AddObject, &code);
  }
  // The allocations of ours that `what` makes.
  template <typename F>
  static long Count(F what) {
    const long before = ours.load();
    counting = true;
    what();
    counting = false;
    return ours.load() - before;
  }
};

TEST_F(UiAllocation, TheCountSeesOurCodeOnlyAndTheCxxLibraryWorkingForIt) {
  ASSERT_FALSE(code.program.empty());
  ASSERT_FALSE(code.cxxLibrary.empty());
  EXPECT_EQ(Count([] {
              int* volatile p = new int(1);
              delete p;
            }),
            1);
  EXPECT_EQ(Count([] {
              std::string text(1000, 'x');
              text.append(5000, 'y');
              EXPECT_EQ(text.size(), 6000u);
            }),
            2);
  // Qt's own code asks for it, inside its library.
  EXPECT_EQ(Count([] {
              const QRegion two = QRegion(0, 0, 10, 10) + QRegion(20, 20, 10, 10);
              EXPECT_EQ(two.rectCount(), 2);
            }),
            0);
}

// Go, two seconds of frames after the first, Stop: the frames' drawing, captions and positions,
// the surfaces' flushes and the widgets' repaints, with the window's own timer and event pump.
TEST_F(UiAllocation, TurningFramesAllocateNothingInOurCode) {
  MainWindow window;
  const EngineState& s = window.Core().s;
  window.show();
  while (!window.Core().Activated) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  auto& go = *window.findChild<QAbstractButton*>("BtGo");
  auto& stop = *window.findChild<QAbstractButton*>("BtStop");

  long before = -1, after = -1;
  double angleBefore = 0;
  QTimer::singleShot(500, Qt::PreciseTimer, &window, [&] {
    angleBefore = s.a;
    before = ours.load();
    counting = true;
  });
  QTimer::singleShot(2500, Qt::PreciseTimer, &window, [&] {
    counting = false;
    after = ours.load();
    stop.click();
  });
  go.click();

  ASSERT_GE(before, 0);
  EXPECT_NE(s.a, angleBefore);
  // A breakpoint on operator new, in a debugger, shows where they come from.
  EXPECT_EQ(after - before, 0) << "allocations of our own code while turning";
}

}  // namespace
}  // namespace caldovan
