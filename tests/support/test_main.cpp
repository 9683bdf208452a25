#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// The offscreen platform says, for every window shown, that it cannot raise it, grab the keyboard
// or pass size hints on: hundreds of lines per suite that bury a failing case's own messages.
// Everything else goes out as before.
void quietOffscreenHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (qtDefaultHandler) qtDefaultHandler(type, context, message);
}

}  // namespace

// Every suite runs inside a QApplication on the offscreen platform. Each test process gets its
// own home, settings and app-data folders, so suites running in parallel never share the
// stored preferences or token files, and no test touches the user's own files.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"));
  if (home.isValid()) {
    const QByteArray path = home.path().toLocal8Bit();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CACHE_HOME", path + "/cache");
  }
  QStandardPaths::setTestModeEnabled(true);
  qtDefaultHandler = qInstallMessageHandler(quietOffscreenHandler);
  QApplication::setOrganizationName("Velmora");
  QApplication::setApplicationName("Velmora Duza Tests");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
