#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

#include "host/library_loader.h"
#include "host/main_window.h"
#include "host/updater.h"
#include "platform/channel/library_entry.h"
#include "platform/channel/method_messenger.h"

using velmora::host::MainWindow;

int main(int argc, char** argv) {
  // No OpenGL here: the window paints in software, and the embedded web pages, which need it, are
  // shown by a program of their own (velmora-web-view).
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora Duza"));
  QApplication::setOrganizationName(QStringLiteral("Velmora"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_HOST_VERSION));
  QApplication::setQuitOnLastWindowClosed(true);

  QCommandLineParser options;
  options.addHelpOption();
  const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                      QStringLiteral("Saves a PNG of the window once its first page shows."),
                                      QStringLiteral("file"));
  options.addOption(screenshot);
  options.process(app);

  // The host's messenger: its plug-ins answer here, and the library gets it through the context.
  velmora::platform::MethodMessenger messenger;
  MainWindow window(messenger, [](MainWindow* w) -> std::unique_ptr<velmora::host::UpdateController> {
    return std::make_unique<velmora::host::Updater>(
        velmora::host::Updater::feedUrlFor(QStringLiteral(VELMORA_HOST_UPDATE_HOST)),
        QStringLiteral(VELMORA_HOST_VERSION), w);
  });
  window.setUp();

  velmora::platform::HostContext context;
  context.abiVersion = velmora::platform::kHostAbiVersion;
  context.window = &window;
  context.messenger = &messenger;
  const QString error = velmora::host::startAppLibrary(velmora::host::appLibraryPath(), context);
  if (!error.isEmpty()) {
    QTextStream(stderr) << "velmora: " << error << '\n';
    return 1;
  }
  if (options.isSet(screenshot)) {
    const QString file = options.value(screenshot);
    QTimer::singleShot(3000, &window, [&window, file] {
      if (!window.grab().save(file, "PNG")) QTextStream(stderr) << "velmora: could not write " << file << '\n';
    });
  }
  return app.exec();
}
