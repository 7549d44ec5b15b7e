#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/main_window.h"
#include "ui/screen_fit.h"
#include "ui/startup.h"

namespace {

constexpr int kExitNoDisplay = 1;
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

// Qt's messages while the platform starts. A platform that cannot start ends in qFatal, which
// would abort with a core dump and a long text that suggests reinstalling; the one line that says
// what is wrong is the platform's first warning.
struct StartupMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<StartupMessage> startupMessages;
QtMessageHandler previousHandler = nullptr;

void CollectStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string category = context.category != nullptr ? context.category : "";
  if (type != QtFatalMsg) {
    startupMessages.push_back({type, category, text});
    return;
  }
  QString reason = text.section(QLatin1Char('\n'), 0, 0);
  for (const StartupMessage& m : startupMessages) {
    if (m.category.starts_with("qt.qpa")) {
      reason = m.text;
      break;
    }
  }
  std::fprintf(stderr, "%s: cannot open the window: %s\n",
               qPrintable(QCoreApplication::applicationName()), qPrintable(reason.simplified()));
  std::fflush(stderr);
  std::_Exit(kExitNoDisplay);
}

// Hands what the platform said to the handler that was there before, now that it started.
void ReleaseStartupMessages() {
  qInstallMessageHandler(previousHandler);
  for (const StartupMessage& m : std::exchange(startupMessages, {})) {
    QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
    qt_message_output(m.type, context, m.text);
  }
}

bool AsksForHelpOrVersion(const QCommandLineParser& parser) {
  for (const char* name : {"help", "help-all", "version"}) {
    if (parser.isSet(QLatin1String(name))) return true;
  }
  return false;
}

// Without a display the window cannot open, but --help and --version still answer.
[[noreturn]] void AnswerWithoutDisplay(int argc, char** argv, const std::string& missing) {
  // Without arguments there is nothing to parse, and no application that could add warnings of
  // its own (Qt's about a locale that is not UTF-8) to the one line.
  if (argc <= 1) Fail(kExitNoDisplay, missing);
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  SetUpParser(parser);
  // Qt's window options are unknown to a plain application: only help and version count here.
  parser.parse(QCoreApplication::arguments());
  if (AsksForHelpOrVersion(parser)) parser.process(app);
  Fail(kExitNoDisplay, missing);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("caldovan-engine"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CALDOVAN_VERSION));

  const std::string missing = caldovan::MissingDisplay(
      {argv, static_cast<size_t>(argc)}, [](const char* name) { return std::getenv(name); });
  if (!missing.empty()) AnswerWithoutDisplay(argc, argv, missing);

  caldovan::SendImagesThroughTheSocket();
  previousHandler = qInstallMessageHandler(CollectStartupMessage);
  // Takes Qt's own options (-platform, -style, -reverse, ...) out of the arguments.
  QApplication app(argc, argv);
  ReleaseStartupMessages();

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
  QGuiApplication::setDesktopFileName(QStringLiteral(CALDOVAN_APP_ID));
  // Lives until exec() returns: a run may still be on the stack when the window closes.
  caldovan::MainWindow window;
  const caldovan::ScreenFit shown(window);
  return QApplication::exec();
}
