/*
 * Checks that the license registry holds each expected library and font with a long enough license
 * text. It also checks that the licenses page shows the app name, hides its version label until a
 * version is set and again once it is cleared, and fills its text view when a list row is
 * selected.
 */
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "features/help/license_registry.h"
#include "features/help/licenses_page.h"

using namespace velmora;

namespace {

// Every entry needs more than 200 characters of text, and a failure prints the entry's name. The
// names are then matched against a fixed list by exact string, so a renamed entry fails just like
// a missing one.
TEST(LicenseRegistryTest, ListsTheShippedLibrariesAndFontsWithTheirTexts) {
  const QList<LicenseEntry> entries = LicenseRegistry::entries();
  QStringList names;
  for (const auto& e : entries) {
    names << e.name;
    EXPECT_GT(e.text.size(), 200) << e.name.toStdString();
  }
  for (const char* expected : {"Qt (Core, Gui, Widgets, Network)", "Qt PDF", "QCoro", "gRPC", "Protocol Buffers",
                               "OpenSSL", "ICU", "zlib", "Roboto (font)", "Material Design Icons (font)"}) {
    EXPECT_TRUE(names.contains(QString::fromUtf8(expected))) << expected;
  }
}

TEST(LicensesPageTest, ShowsNameWhileTheVersionIsUnknownAndTheSelectedText) {
  LicensesPage page;
  page.resize(900, 700);
  page.show();
  EXPECT_EQ(page.findChild<QLabel*>("licensesAppName")->text(), "Velmora");
  // The page is shown first, so isVisible reflects the label's own state rather than an unshown
  // parent.
  EXPECT_FALSE(page.versionLabel()->isVisible());
  page.setVersionLabel(QStringLiteral("DEV 1.0.0+1"));
  EXPECT_TRUE(page.versionLabel()->isVisible());
  EXPECT_EQ(page.versionLabel()->text(), "DEV 1.0.0+1");
  page.setVersionLabel(std::nullopt);
  EXPECT_FALSE(page.versionLabel()->isVisible());
  // ASSERT rather than EXPECT, because row 1 must exist before it is selected; the test stops here
  // otherwise.
  ASSERT_GT(page.libraryList()->count(), 5);
  page.libraryList()->setCurrentRow(1);
  EXPECT_FALSE(page.licenseText()->toPlainText().isEmpty());
}

}  // namespace
