// Each document row carries the icon of its file type, chosen by the ending.
#include <gtest/gtest.h>

#include <QImage>

#include "documents_app_fixture.h"
#include "modules/documents/presentation/widgets/file_type_icon.h"

namespace velmora::test {
namespace {

TEST(FileTypeIconRules, TheEndingPicksTheIcon) {
  const struct {
    const char* ending;
    const char* icon;
  } cases[] = {
      {"pdf", "pdf"},      {" .PDF ", "pdf"},  {"doc", "word"},  {"DOCX", "word"}, {"xls", "excel"},
      {".xlsx", "excel"},  {"csv", "csv"},     {"jpg", "image"}, {"JPEG", "image"}, {"png", "image"},
      {"gif", "image"},    {"dotx", "file"},   {"", "file"},     {"..pdf", "file"}, {"pdf.exe", "file"},
      {"txt", "file"},
  };
  for (const auto& c : cases) {
    const QString expected = QStringLiteral("assets/icons/filetypes/%1.png").arg(QLatin1String(c.icon));
    EXPECT_EQ(FileTypeIcon::fromType(QString::fromUtf8(c.ending)), expected) << c.ending;
    // Every icon is bundled with the application.
    EXPECT_FALSE(FileTypeIcon::pixmap(QString::fromUtf8(c.ending), 22).isNull()) << c.ending;
  }
}

class DocumentTypeIcons : public DocumentsAppFixture {
 protected:
  // How many pixels of the row's leading icon are strongly of one hue: red, green or blue.
  struct Hues {
    int red = 0;
    int green = 0;
    int blue = 0;
  };
  Hues iconHues(const QString& title) {
    const int row = static_cast<int>(listTitles().indexOf(title));
    EXPECT_GE(row, 0) << title.toStdString();
    const QRect rect = list()->rowRect(row);
    const QImage image = list()->listView()->viewport()->grab(QRect(rect.left(), rect.top(), 48, rect.height()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    Hues hues;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++hues.red;
        if (c.green() > 90 && c.red() < 60 && c.blue() < 110) ++hues.green;
        if (c.blue() > 150 && c.red() < 60 && c.green() < 130) ++hues.blue;
      }
    return hues;
  }
};

TEST_F(DocumentTypeIcons, EachRowShowsTheIconOfItsType) {
  openDocuments();
  clickTreeRow(QStringLiteral("2024"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, 15000)) << listTitles().join('|').toStdString();
  const QString pdfTitle = listTitles().filter(QStringLiteral("Bericht")).value(0);
  const QString sheetTitle = listTitles().filter(QStringLiteral("Budget")).value(0);
  ASSERT_FALSE(pdfTitle.isEmpty());
  ASSERT_FALSE(sheetTitle.isEmpty());

  const Hues pdf = iconHues(pdfTitle);
  const Hues sheet = iconHues(sheetTitle);
  // The PDF's red band, the workbook's green one; neither shows the other's colour.
  EXPECT_GT(pdf.red, 20);
  EXPECT_EQ(pdf.green, 0);
  EXPECT_GT(sheet.green, 20);
  EXPECT_EQ(sheet.red, 0);
}

}  // namespace
}  // namespace velmora::test
