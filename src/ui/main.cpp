#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/command_line.h"
#include "ui/main_window.h"
#include "ui/screen_fit.h"
#include "ui/startup.h"

namespace {

constexpr int kExitNoDisplay = 1;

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("caldovan-engine"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CALDOVAN_VERSION));

  caldovan::ReadArguments(argc, argv);
  const std::string missing = caldovan::MissingDisplay(
      {argv, static_cast<size_t>(argc)}, [](const char* name) { return std::getenv(name); });
  if (!missing.empty()) Fail(kExitNoDisplay, missing);

  caldovan::SendImagesThroughTheSocket();
  caldovan::NameTheApplication();
  previousHandler = qInstallMessageHandler(CollectStartupMessage);
  // Takes Qt's own options (-platform, -style, -reverse, ...) out of the arguments.
  QApplication app(argc, argv);
  ReleaseStartupMessages();

  // Lets the desktop match the window with its installed entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(CALDOVAN_APP_ID));
  // Lives until exec() returns: a run may still be on the stack when the window closes.
  caldovan::MainWindow window;
  const caldovan::ScreenFit shown(window);
  return QApplication::exec();
}
