#include "host/main_window.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "host/updater_channel.h"
#include "host/window_plugin.h"

namespace velmora::host {

MainWindow::MainWindow(platform::MethodMessenger& messenger, UpdaterFactory updaterFactory)
    : messenger_(messenger), updaterFactory_(std::move(updaterFactory)) {}

MainWindow::~MainWindow() = default;

void MainWindow::setUp() {
  // First frame: 1200 x 800 centred on the main screen (a zero-origin rectangle without one).
  const QSize size(1200, 800);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint middle = screen ? screen->geometry().center() : QRect(QPoint(0, 0), size).center();
  setGeometry(QRect(middle - QPoint(size.width() / 2, size.height() / 2), size));

  setWindowTitle(QStringLiteral("Velmora Duza"));
  // The library draws its own title bar with the window buttons.
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);

  registerWindowPlugin(messenger_, this);
  if (updaterFactory_) updaterController_ = updaterFactory_(this);
  installUpdaterChannel(messenger_, this);
}

}  // namespace velmora::host
