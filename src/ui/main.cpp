#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/main_window.h"

namespace {

constexpr int kExitUsage = 2;

void SetUpParser(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Animates a solar-heated, displacer-type hot-air engine and draws its pressure-volume "
      "cycle live. The window is in Italian."));
  parser.addHelpOption();
  parser.addVersionOption();
}

[[noreturn]] void Fail(int status, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), line.c_str());
  std::exit(status);
}

bool AsksForHelpOrVersion(const QCommandLineParser& parser) {
  for (const char* name : {"help", "help-all", "version"}) {
    if (parser.isSet(QLatin1String(name))) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("caldovan-engine"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CALDOVAN_VERSION));

  // Takes Qt's own options (-platform, -style, -reverse, ...) out of the arguments.
  QApplication app(argc, argv);

  QCommandLineParser parser;
  SetUpParser(parser);
  if (!parser.parse(QCoreApplication::arguments()))
    Fail(kExitUsage, parser.errorText().toStdString() + " Try --help.");
  if (!parser.positionalArguments().isEmpty()) {
    Fail(kExitUsage, "unexpected argument '" + parser.positionalArguments().front().toStdString() +
                         "'. Try --help.");
  }
  // Answers --help, --help-all and --version, and exits, the way every Qt program does.
  if (AsksForHelpOrVersion(parser)) parser.process(app);

  // Lets the desktop match the window with its installed entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.CaldovanEngine"));
  // Lives until exec() returns: a run may still be on the stack when the window closes.
  caldovan::MainWindow window;
  window.show();
  return QApplication::exec();
}
