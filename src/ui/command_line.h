// The command line, read before anything opens a display: help and version answer on any
// machine, and a mistake is a usage error whatever the display.
#pragma once

namespace caldovan {

inline constexpr int kExitUsage = 2;

// Answers --help, --help-all and --version and exits with 0; exits with kExitUsage, after one
// line on standard error, for an option that neither this program nor Qt takes or for any other
// argument. Returns when the window is to open; the arguments are left for QApplication.
void ReadArguments(int argc, char** argv);

}  // namespace caldovan
