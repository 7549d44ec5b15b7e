#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace caldovan {
namespace {

// The options that QApplication and its X11 and Wayland platforms take out of the arguments.
// They are known here too, so that the arguments are judged before Qt starts, and --help-all
// lists them.
struct QtOption {
  const char* name;
  const char* value;  // null: a switch
  const char* description;
};
// clang-format off
constexpr QtOption kQtOptions[] = {
  {"platform",           "name[:options]", "The Qt platform: xcb (X11), wayland or offscreen."},
  {"platformpluginpath", "path",           "Where to look for platform plugins."},
  {"platformtheme",      "theme",          "The platform theme."},
  {"plugin",             "plugin",         "Loads an additional input plugin."},
  {"display",            "display",        "The X11 display to open the window on."},
  {"name",               "name",           "The X11 instance name of the window."},
  {"geometry",           "geometry",       "The window's place on X11, as in +X+Y."},
  {"qwindowgeometry",    "geometry",       "The window's place, as in +X+Y."},
  {"qwindowicon",        "icon",           "Another icon for the window."},
  {"qwindowtitle",       "title",          "Another title for the window."},
  {"session",            "session",        "Restores the desktop session of that name."},
  {"style",              "style",          "The look of the buttons, such as Fusion."},
  {"stylesheet",         "file",           "A Qt style sheet for the controls."},
  {"reverse",            nullptr,          "Lays out the window from right to left."},
  {"widgetcount",        nullptr,          "Reports at the end how many widgets were left."},
};
// clang-format on

void SetUpParser(QCommandLineParser& parser, bool showQtOptions) {
  parser.setApplicationDescription(QStringLiteral(
      "Animates a solar-heated, displacer-type hot-air engine and draws its pressure-volume "
      "cycle live. The window is in Italian."));
  // Qt's options have long names with one dash: "-platform xcb".
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addHelpOption();
  parser.addVersionOption();
  for (const QtOption& o : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(o.name), QString::fromLatin1(o.description));
    if (o.value != nullptr) option.setValueName(QString::fromLatin1(o.value));
    if (!showQtOptions) option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

[[noreturn]] void FailUsage(const QString& line) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
               qPrintable(line));
  std::exit(kExitUsage);
}

}  // namespace

void ReadArguments(int argc, char** argv) {
  // Nothing to read; and no application object whose warnings (Qt's about a locale that is not
  // UTF-8, say) could come before the one line that a start without a display prints.
  if (argc <= 1) return;
  // A plain application opens no display; it only turns the arguments into text as Qt does. It
  // may take its own options out of what it is given: a copy, so that QApplication gets them all.
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  int count = argc;
  QCoreApplication app(count, args.data());
  QCommandLineParser parser;
  SetUpParser(parser, false);
  if (!parser.parse(QCoreApplication::arguments())) FailUsage(parser.errorText() + " Try --help.");
  if (!parser.positionalArguments().isEmpty()) {
    FailUsage(QStringLiteral("unexpected argument '%1'. Try --help.")
                  .arg(parser.positionalArguments().constFirst()));
  }
  if (parser.isSet(QStringLiteral("help-all"))) {
    QCommandLineParser all;
    SetUpParser(all, true);
    all.process(app);  // prints the help with every option above, and exits with 0
  }
  // Answers --help and --version, and exits, as every Qt program does.
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
    parser.process(app);
  }
}

}  // namespace caldovan
