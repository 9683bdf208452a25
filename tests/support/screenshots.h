#pragma once
// Screenshots for looking at, written to a "screenshots" folder of the build.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QWidget>

namespace velmora::test {

// Where a screenshot goes: beside the test executables (build/test/screenshots) or beside the
// build trees (build/screenshots), where the client's own screenshots are.
enum class ScreenshotFolder { ofThisBuild, besideTheBuilds };

// The folder, made when missing; empty when it cannot be made.
inline QString screenshotDir(ScreenshotFolder folder = ScreenshotFolder::ofThisBuild) {
  const QString dir = QCoreApplication::applicationDirPath() +
                      (folder == ScreenshotFolder::ofThisBuild ? QStringLiteral("/../screenshots")
                                                               : QStringLiteral("/../../screenshots"));
  return QDir().mkpath(dir) ? dir : QString();
}

// What happens before the grab.
enum class ScreenshotSettle {
  none,
  layouts,              // posted layouts settle level by level
  layoutsAndDeletions,  // and widgets already let go of are deleted, so nothing stale shows
};

// Grabs `widget` as it is shown and writes it as "<fileName>.png".
inline void saveScreenshot(QWidget* widget, const QString& fileName,
                           ScreenshotSettle settle = ScreenshotSettle::layoutsAndDeletions,
                           ScreenshotFolder folder = ScreenshotFolder::ofThisBuild) {
  const QString dir = screenshotDir(folder);
  ASSERT_FALSE(dir.isEmpty());
  // Each pass handles what the one before posted.
  for (int pass = 0; settle != ScreenshotSettle::none && pass < 8; ++pass) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (settle == ScreenshotSettle::layoutsAndDeletions)
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  const QImage image = widget->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(dir + QLatin1Char('/') + fileName + QStringLiteral(".png")));
}

}  // namespace velmora::test
