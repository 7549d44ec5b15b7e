#include "ui/startup.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QScreen>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace caldovan {
namespace {

constexpr std::string_view kNoDisplay =
    "no X11 or Wayland display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)";

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// Qt accepts its options with one dash or two.
bool IsOption(std::string_view arg, std::string_view name) {
  if (arg.starts_with("--")) arg.remove_prefix(1);
  return arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name;
}

// libwayland falls back to the socket "wayland-0" when WAYLAND_DISPLAY is unset.
bool HasWayland(const EnvReader& env) {
  if (IsSet(env("WAYLAND_DISPLAY"))) return true;
  const char* runtime = env("XDG_RUNTIME_DIR");
  std::error_code error;
  return IsSet(runtime) &&
         std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", error);
}

// Why the Wayland compositor that libwayland would connect to cannot be reached, or empty when it
// answers. Qt would only say that its plugin failed to load.
std::string UnreachableCompositor(const EnvReader& env) {
  if (IsSet(env("WAYLAND_SOCKET"))) return {};  // a connection handed over by the parent
  const char* display = env("WAYLAND_DISPLAY");
  const bool named = IsSet(display);
  if (!named && !HasWayland(env))
    return "no Wayland display to open the window on (WAYLAND_DISPLAY is unset)";
  std::filesystem::path socket(named ? display : "wayland-0");
  if (socket.is_relative()) {
    const char* runtime = env("XDG_RUNTIME_DIR");
    if (!IsSet(runtime)) {
      return "no Wayland compositor to connect to: XDG_RUNTIME_DIR, the folder of its socket \"" +
             socket.string() + "\", is unset";
    }
    socket = std::filesystem::path(runtime) / socket;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  if (path.size() < sizeof(address.sun_path)) {
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    if (answers) return {};
  }
  return "no Wayland compositor answers on " + path +
         (named ? " (WAYLAND_DISPLAY=" + std::string(display) + ")"
                : " (WAYLAND_DISPLAY is unset)");
}

// What the command line says of the platform, read as Qt reads it.
struct PlatformArguments {
  std::string platforms;  // the value of the last -platform; empty when none
  bool display = false;   // -display names an X server
};

PlatformArguments ReadPlatformArguments(std::span<char* const> args) {
  auto text = [&](size_t i) { return std::string_view(args[i] == nullptr ? "" : args[i]); };
  PlatformArguments read;
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (IsOption(text(i), "platform")) read.platforms = text(i + 1);
    if (IsOption(text(i), "display")) read.display = true;
  }
  return read;
}

struct WantedPlatforms {
  bool x11 = false;
  bool wayland = false;
  bool other = false;  // one this check does not judge, left to Qt
};

// A list such as "wayland;xcb" is tried in order; a name may carry options after a colon.
WantedPlatforms ReadPlatformList(std::string_view rest) {
  WantedPlatforms wanted;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string_view name = rest.substr(0, end);
    name = name.substr(0, name.find(':'));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (name == "xcb") {
      wanted.x11 = true;
    } else if (name.starts_with("wayland")) {
      wanted.wayland = true;
    } else if (!name.empty()) {
      wanted.other = true;
    }
  }
  return wanted;
}

std::string MissingFor(const WantedPlatforms& wanted, bool x11, const EnvReader& env) {
  if (wanted.other || (wanted.x11 && x11)) return {};
  if (!wanted.wayland) {
    return wanted.x11 ? "no X11 display to open the window on (DISPLAY is unset)" : std::string();
  }
  std::string wayland = UnreachableCompositor(env);
  if (wayland.empty()) return {};
  if (wanted.x11 && !IsSet(env("WAYLAND_DISPLAY"))) return std::string(kNoDisplay);
  return wayland;
}

}  // namespace

std::string MissingDisplay(std::span<char* const> args, const EnvReader& env) {
  // The same precedence as Qt: the -platform argument, then QT_QPA_PLATFORM, then the default.
  const PlatformArguments arguments = ReadPlatformArguments(args);
  std::string platforms = arguments.platforms;
  if (platforms.empty() && IsSet(env("QT_QPA_PLATFORM"))) platforms = env("QT_QPA_PLATFORM");
  const bool x11 = arguments.display || IsSet(env("DISPLAY"));
  // Debian's Qt tries Wayland first, then X11.
  if (platforms.empty()) platforms = "wayland;xcb";
  return MissingFor(ReadPlatformList(platforms), x11, env);
}

void SendImagesThroughTheSocket() {
  // A frame changes a few small rectangles. With shared memory Qt waits for the X server before
  // painting again where it flushed, a round trip every frame; sent through the socket they cost
  // less, program and server together. Remote displays have no shared memory anyway.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

namespace {

// Qt (6.4 as 6.8) crashes painting a group box at 8 bits per pixel; 15, 16, 24 and 30 paint well.
constexpr int kFewestBitsPerPixel = 15;

// The smallest device pixel ratio of the screens, their scale factors included, when below 1; or
// the first that is not finite (Qt takes QT_SCALE_FACTOR=nan or inf as it is given).
double SmallestRatio() {
  double smallest = 1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const double ratio = screen->devicePixelRatio();
    if (!std::isfinite(ratio)) return ratio;
    smallest = std::min(smallest, ratio);
  }
  return smallest;
}

// The QT_SCALE_FACTOR that brings the smallest ratio to 1. Screens' own factors
// (QT_SCREEN_SCALE_FACTORS) multiply the global one, which Qt reads as any number.
QByteArray FactorForRatioOne(double ratio) {
  bool ok = false;
  const double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  if (!ok || !std::isfinite(global) || global <= 0 || !(ratio > 0)) return "1";
  return QByteArray::number(global / ratio, 'g', 17);
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  // QApplication takes its own options out of argv; a second start needs them back.
  const std::vector<char*> given(argv, argv + argc);
  auto app = std::make_unique<QApplication>(argc, argv);
  const double ratio = SmallestRatio();
  if (std::isfinite(ratio) && ratio >= 1) return app;
  std::fprintf(
      stderr, "%s: Qt cannot paint the window at the scale factor %g%s: it uses 1 instead\n",
      qPrintable(QCoreApplication::applicationName()), ratio, ratio < 1 ? ", below 1" : "");
  std::fflush(stderr);
  app.reset();
  qputenv("QT_SCALE_FACTOR", FactorForRatioOne(ratio));
  std::copy(given.begin(), given.end(), argv);
  argc = static_cast<int>(given.size());
  return std::make_unique<QApplication>(argc, argv);
}

std::string UnpaintableScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || screen->depth() >= kFewestBitsPerPixel) return {};
  return "the screen has " + std::to_string(screen->depth()) +
         " bits per pixel, too few for Qt to paint the window on (it needs " +
         std::to_string(kFewestBitsPerPixel) + " or more)";
}

}  // namespace caldovan
