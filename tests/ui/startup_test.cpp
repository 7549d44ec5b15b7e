// The check before Qt starts: which platform the arguments and the environment choose, and
// whether it has a display to open the window on.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "ui/startup.h"

namespace caldovan {
namespace {

struct Case {
  const char* what;
  std::vector<const char*> args;  // after the program's name
  std::map<std::string, std::string> env;
  std::string missing;  // empty: a start can be tried
};

constexpr const char* kNoDisplay =
    "no X11 or Wayland display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)";
constexpr const char* kNoX11 = "no X11 display to open the window on (DISPLAY is unset)";
constexpr const char* kNoWayland =
    "no Wayland display to open the window on (WAYLAND_DISPLAY is unset)";

std::string Missing(const Case& c) {
  std::vector<char*> argv{const_cast<char*>("caldovan-engine")};
  for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
  return MissingDisplay(argv, [&c](const char* name) -> const char* {
    auto it = c.env.find(name);
    return it == c.env.end() ? nullptr : it->second.c_str();
  });
}

TEST(Startup, ADisplayIsNeededOnlyByTheWindowingPlatforms) {
  const Case cases[] = {
      {"nothing set", {}, {}, kNoDisplay},
      {"empty DISPLAY", {}, {{"DISPLAY", ""}}, kNoDisplay},
      {"X11", {}, {{"DISPLAY", ":0"}}, ""},
      {"Wayland without its runtime folder",
       {},
       {{"WAYLAND_DISPLAY", "wayland-1"}},
       "no Wayland compositor to connect to: XDG_RUNTIME_DIR, the folder of its socket "
       "\"wayland-1\", is unset"},
      {"offscreen", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {"vnc with options", {}, {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, ""},
      {"xcb without X11", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, kNoX11},
      {"wayland without Wayland",
       {},
       {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}},
       kNoWayland},
      {"wayland-egl", {}, {{"QT_QPA_PLATFORM", "wayland-egl"}}, kNoWayland},
      {"a list falls back", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, ""},
      {"a list with neither", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, kNoDisplay},
      {"a list ending in offscreen", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, ""},
      {"-platform beats the environment",
       {"-platform", "offscreen"},
       {{"QT_QPA_PLATFORM", "xcb"}},
       ""},
      {"--platform too", {"--platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, kNoX11},
      {"-display names the X server", {"-display", ":3"}, {}, ""},
      {"-platform without its value", {"-platform"}, {}, kNoDisplay},
      {"-platform with a null value", {"-platform", nullptr}, {}, kNoDisplay},
  };
  for (const Case& c : cases) EXPECT_EQ(Missing(c), c.missing) << c.what;
}

// A socket that a compositor listens on, in a runtime folder of its own.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
  }
  ~ListeningSocket() { ::close(fd_); }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

 private:
  int fd_ = -1;
};

// libwayland connects to "wayland-0" in the runtime folder when WAYLAND_DISPLAY is unset; a
// file left there by a compositor that ended answers nobody.
TEST(Startup, TheDefaultWaylandSocketCountsWhenItAnswers) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "caldovan-startup-runtime";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const Case without{"", {}, {{"XDG_RUNTIME_DIR", dir.string()}}, ""};
  EXPECT_EQ(Missing(without), kNoDisplay);
  std::ofstream(dir / "wayland-0").put('\0');  // closed at the end of the statement
  EXPECT_EQ(Missing(without), kNoDisplay);
  Case chosen = without;
  chosen.env["QT_QPA_PLATFORM"] = "wayland";
  EXPECT_EQ(Missing(chosen), "no Wayland compositor answers on " + (dir / "wayland-0").string() +
                                 " (WAYLAND_DISPLAY is unset)");
  std::filesystem::remove(dir / "wayland-0");
  {
    const ListeningSocket served(dir / "wayland-0");
    EXPECT_EQ(Missing(without), "");
    EXPECT_EQ(Missing(chosen), "");
  }
  std::filesystem::remove_all(dir);
}

// With Wayland chosen, Qt would only say that its plugin did not load: the message names the
// compositor that does not answer instead.
TEST(Startup, AChosenWaylandNeedsACompositorThatAnswers) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "caldovan-startup-compositor";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string runtime = dir.string();
  const ListeningSocket served(dir / "wayland-1");
  std::ofstream(dir / "wayland-2").put('\0');  // left behind: a file, not a compositor
  const Case cases[] = {
      {"served",
       {},
       {{"QT_QPA_PLATFORM", "wayland"},
        {"XDG_RUNTIME_DIR", runtime},
        {"WAYLAND_DISPLAY", "wayland-1"}},
       ""},
      {"served by path",
       {},
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", runtime + "/wayland-1"}},
       ""},
      {"a connection handed over",
       {},
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "3"}, {"WAYLAND_DISPLAY", "x"}},
       ""},
      {"nobody listens",
       {},
       {{"QT_QPA_PLATFORM", "wayland"},
        {"XDG_RUNTIME_DIR", runtime},
        {"WAYLAND_DISPLAY", "wayland-9"}},
       "no Wayland compositor answers on " + runtime + "/wayland-9 (WAYLAND_DISPLAY=wayland-9)"},
      {"a stale file",
       {},
       {{"QT_QPA_PLATFORM", "wayland"},
        {"XDG_RUNTIME_DIR", runtime},
        {"WAYLAND_DISPLAY", "wayland-2"}},
       "no Wayland compositor answers on " + runtime + "/wayland-2 (WAYLAND_DISPLAY=wayland-2)"},
      {"no runtime folder",
       {},
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}},
       "no Wayland compositor to connect to: XDG_RUNTIME_DIR, the folder of its socket "
       "\"wayland-1\", is unset"},
      {"a list without X11",
       {"-platform", "wayland;xcb"},
       {{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", "wayland-9"}},
       "no Wayland compositor answers on " + runtime + "/wayland-9 (WAYLAND_DISPLAY=wayland-9)"},
      {"nobody listens, no platform chosen",
       {},
       {{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", "wayland-9"}},
       "no Wayland compositor answers on " + runtime + "/wayland-9 (WAYLAND_DISPLAY=wayland-9)"},
      {"served, no platform chosen",
       {},
       {{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", "wayland-1"}},
       ""},
      {"nobody listens, X11 there", {}, {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}}, ""},
      {"a list falls back to X11",
       {"-platform", "wayland;xcb"},
       {{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}},
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Missing(c), c.missing) << c.what;
  std::filesystem::remove_all(dir);
}

// Shared memory is left out unless the user has said otherwise, whatever the value.
TEST(Startup, ImagesGoThroughTheSocketUnlessTheUserChose) {
  const QByteArray saved = qgetenv("QT_XCB_NO_MITSHM");
  const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
  qunsetenv("QT_XCB_NO_MITSHM");
  SendImagesThroughTheSocket();
  EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "1");
  qputenv("QT_XCB_NO_MITSHM", "");
  SendImagesThroughTheSocket();
  EXPECT_TRUE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
  EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "");
  if (wasSet) {
    qputenv("QT_XCB_NO_MITSHM", saved);
  } else {
    qunsetenv("QT_XCB_NO_MITSHM");
  }
}

// Run at every scale factor: Qt paints widgets wrongly below 1, which the start refuses.
TEST(Startup, TheWindowIsPaintedAtAScaleOfOneOrMore) {
  for (const QScreen* screen : QGuiApplication::screens())
    EXPECT_GE(screen->devicePixelRatio(), 1) << qPrintable(screen->name());
}

}  // namespace
}  // namespace caldovan
