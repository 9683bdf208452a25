#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every suite runs inside a QApplication on the offscreen platform, with the app-data and
// settings folders redirected to a throw-away place so no test touches the user's files.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication::setOrganizationName("Velmora");
  QApplication::setApplicationName("Velmora Duza Tests");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
