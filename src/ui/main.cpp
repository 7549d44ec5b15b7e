#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

[[noreturn]] void FailToOpen(const QString& reason) {
  std::fprintf(stderr, "%s: cannot open the window: %s\n",
               qPrintable(QCoreApplication::applicationName()), qPrintable(reason.simplified()));
  std::fflush(stderr);
  std::_Exit(kExitNoDisplay);
}

// The platform's own complaint ("could not connect to display :5") before the plugin loader's
// ("Could not load the Qt platform plugin"), which follows every failed platform of a list.
QString PlatformComplaint(const QString& otherwise) {
  const StartupMessage* said = nullptr;
  for (const StartupMessage& m : startupMessages) {
    if (!m.category.starts_with("qt.qpa")) continue;
    if (said == nullptr || (said->category == "qt.qpa.plugin" && m.category != "qt.qpa.plugin"))
      said = &m;
  }
  return said != nullptr ? said->text : otherwise;
}

void CollectStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string category = context.category != nullptr ? context.category : "";
  if (type != QtFatalMsg) {
    startupMessages.push_back({type, category, text});
    return;
  }
  FailToOpen(PlatformComplaint(text.section(QLatin1Char('\n'), 0, 0)));
}

// Hands what the platform said to the handler that was there before, now that it started: once
// each, for an application started again says it again.
void ReleaseStartupMessages() {
  qInstallMessageHandler(previousHandler);
  const std::vector<StartupMessage> said = std::exchange(startupMessages, {});
  for (auto m = said.begin(); m != said.end(); ++m) {
    const bool again = std::any_of(said.begin(), m, [&m](const StartupMessage& before) {
      return before.type == m->type && before.category == m->category && before.text == m->text;
    });
    if (again) continue;
    QMessageLogContext context(nullptr, 0, nullptr, m->category.c_str());
    qt_message_output(m->type, context, m->text);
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
  const std::unique_ptr<QApplication> app = caldovan::StartApplication(argc, argv);
  // A platform may start without a screen (linuxfb without a framebuffer, say), and Qt would
  // abort at the window; what it said on the way tells why.
  if (QGuiApplication::primaryScreen() == nullptr) {
    const QString none = QGuiApplication::platformName() + QStringLiteral(" has no screen");
    FailToOpen(startupMessages.empty() ? none
                                       : none + QStringLiteral(": ") + startupMessages[0].text);
  }
  ReleaseStartupMessages();
  // Before any widget is painted: Qt crashes painting on too few bits per pixel.
  const std::string unpaintable = caldovan::UnpaintableScreen();
  if (!unpaintable.empty()) Fail(kExitNoDisplay, unpaintable);

  // Lets the desktop match the window with its installed entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(CALDOVAN_APP_ID));
  // Lives until exec() returns: a run may still be on the stack when the window closes.
  caldovan::MainWindow window;
  const caldovan::ScreenFit shown(window);
  return QApplication::exec();
}
