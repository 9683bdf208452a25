#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The logic suites run inside a QCoreApplication: they build and link without QtWidgets' user
// interface code, as the widget-free half of every module must.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName("Velmora");
  QCoreApplication::setApplicationName("Velmora Duza Logic Tests");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
