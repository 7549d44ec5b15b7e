#include <QApplication>

#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Lets the desktop match the window with its installed entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.CaldovanEngine"));
  // Lives until exec() returns: a run may still be on the stack when the window closes.
  caldovan::MainWindow window;
  window.show();
  return QApplication::exec();
}
