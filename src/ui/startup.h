// What the program checks before Qt opens its window: whether there is a display to open it on,
// at a scale and a depth that Qt can paint widgets at.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

class QApplication;

namespace caldovan {

// Reads one environment variable; null when it is unset.
using EnvReader = std::function<const char*(const char*)>;

// Why no window can be opened with the Qt platform that the arguments (-platform) or
// QT_QPA_PLATFORM choose, or empty when a start can be tried. Only X11 and Wayland are judged:
// any other platform (offscreen, vnc, eglfs, ...) is left to Qt.
std::string MissingDisplay(std::span<char* const> args, const EnvReader& env);

// Before the application starts: on X11, the window's changes go to the X server through its
// socket rather than through shared memory, unless the user has chosen (QT_XCB_NO_MITSHM).
void SendImagesThroughTheSocket();

// Starts the application on main's arguments. Qt paints widgets wrongly at fewer device pixels
// than logical ones (clipped, black blocks, misplaced children) and crashes at a scale that is
// not a number: such a scale is refused in one line on standard error, and the application
// starts again at 1.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Why Qt cannot paint on the screen the window opens on (too few bits per pixel), or empty.
std::string UnpaintableScreen();

}  // namespace caldovan
