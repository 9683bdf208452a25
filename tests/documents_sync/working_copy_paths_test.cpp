// File names of working copies built from server data, checked against a real directory: each
// must be created inside its document folder and be found again as the only entry there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/sync/working_copy_paths.h"

namespace velmora {
namespace {

// One row of the table. An empty expected string skips only the exact-name comparison; every row
// still goes through all of the folder and file checks below.
struct PathsCase {
  const char* label;
  std::optional<QString> name;
  std::optional<QString> ending;
  QString expected;
};

// Each PathsCase becomes its own test, named by its label through the generator passed to
// INSTANTIATE_TEST_SUITE_P.
class WorkingCopyPathsTable : public ::testing::TestWithParam<PathsCase> {};

TEST_P(WorkingCopyPathsTable, NameStaysOneEntryOfItsFolder) {
  const PathsCase& c = GetParam();
  const QString fileName = WorkingCopyPaths::documentFileName(c.name, c.ending);
  // Only the LineBreaks and TooLong rows leave expected empty, so their exact output is not
  // pinned. They must still pass the length, hidden-name, scratch-file and single-entry checks.
  if (!c.expected.isEmpty()) {
    EXPECT_EQ(fileName, c.expected);
  }

  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // The document folder sits two levels below the temporary root, so the check on tenant_1 at the
  // end can see any file that landed beside doc_7 instead of inside it.
  const QString docDir = root.filePath(QStringLiteral("tenant_1/doc_7"));
  ASSERT_TRUE(QDir().mkpath(docDir));
  const QString path = docDir + QLatin1Char('/') + fileName;
  // The name is streamed into the failure message, so a failing row shows the generated name
  // rather than only two paths.
  ASSERT_EQ(DocumentPathHelper::childPath(docDir, fileName), QDir::cleanPath(path)) << fileName.toStdString();
  // The comparison ignores case, so METADATA.JSON must be altered as well; its row expects
  // METADATA_.JSON.
  EXPECT_NE(fileName.compare(WorkingCopyPaths::kMetadataFileName, Qt::CaseInsensitive), 0);
  EXPECT_FALSE(fileName.startsWith(QLatin1Char('.')));
  EXPECT_FALSE(WorkingCopyPaths::isEditorScratchFile(fileName)) << fileName.toStdString();
  // The limit counts UTF-8 bytes, not QChars, so a name of two-byte or four-byte characters
  // reaches it with far fewer characters.
  EXPECT_LE(fileName.toUtf8().size(), 255);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
  file.write("x");
  file.close();
  // Nothing was created anywhere but in the document folder, under exactly this name.
  EXPECT_EQ(QDir(docDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{fileName});
  EXPECT_EQ(QDir(root.filePath(QStringLiteral("tenant_1"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("doc_7")});
}

// 300 copies of U+00E9, each of which takes two bytes in UTF-8.
const QString kLongName(300, QChar(0x00e9));  // 600 bytes of UTF-8
// Names as long as a server may send them: shortening them takes one pass, not one per character.
const QString kMegabyte(1 << 20, QLatin1Char('R'));
// Builds the long inputs and the expected outputs for the surrogate-pair row.
QString repeated(const QString& text, int times) {
  QString out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
// U+1F600 lies outside the Basic Multilingual Plane, so a QString holds it as two QChars. A cut
// between them would leave half a character.
const QString kLaughing = QString::fromUcs4(U"\U0001F600");  // a surrogate pair, 4 bytes of UTF-8

// Traced rows. In "Budget: 2024/25" the colon and the slash each become '_'. For NameOfAMegabyte,
// 248 bytes of name plus ".docx" (5 bytes) gives 253. For EndingOfAMegabyte, half of 254 is 127,
// which is the dot plus 126 'R's, so the file name is 7 + 127 = 134 bytes. For
// SurrogatePairsAtTheCut, 62 × 4 = 248 fits in 249 bytes, while 63 × 4 = 252 does not.
INSTANTIATE_TEST_SUITE_P(
    Names, WorkingCopyPathsTable,
    ::testing::Values(
        PathsCase{"ForbiddenCharacters", QStringLiteral("Budget: 2024/25"), QStringLiteral("xlsx"),
                  QStringLiteral("Budget_ 2024_25.xlsx")},
        PathsCase{"BlankName", QStringLiteral("   "), QStringLiteral(".pdf"), QStringLiteral("document.pdf")},
        PathsCase{"NoName", std::nullopt, std::nullopt, QStringLiteral("document")},
        PathsCase{"EndingAlreadyPresentKeepsSpelling", QStringLiteral("Bericht.PDF"), QStringLiteral("pdf"),
                  QStringLiteral("Bericht.PDF")},
        PathsCase{"WhiteSpaceRuns", QStringLiteral("  a    b  "), QStringLiteral(" docx "),
                  QStringLiteral("a b.docx")},
        PathsCase{"LineBreaks", QStringLiteral("a\nb"), QStringLiteral("txt"), QString()},
        PathsCase{"AllForbidden", QStringLiteral("\\/:*?\"<>|"), QStringLiteral("txt"),
                  QStringLiteral("_________.txt")},
        PathsCase{"ParentDirectoryName", QStringLiteral(".."), std::nullopt, QStringLiteral("__")},
        PathsCase{"CurrentDirectoryName", QStringLiteral("."), std::nullopt, QStringLiteral("_")},
        PathsCase{"TraversalInName", QStringLiteral("../../etc/passwd"), std::nullopt,
                  QStringLiteral("_.._.._etc_passwd")},
        PathsCase{"MetadataWithoutEnding", QStringLiteral("metadata.json"), std::nullopt,
                  QStringLiteral("metadata.json_")},
        PathsCase{"TraversalInEnding", QStringLiteral("x"), QStringLiteral("/../../y"),
                  QStringLiteral("x._.._.._y")},
        PathsCase{"DotsOnlyEnding", QStringLiteral(""), QStringLiteral(".."), QStringLiteral("document._")},
        PathsCase{"ControlCharacters",
                  QStringLiteral("a\x01"
                                 "b\x7f"),
                  QStringLiteral("t\x02xt"), QStringLiteral("a_b_.t_xt")},
        PathsCase{"MetadataCollision", QStringLiteral("metadata"), QStringLiteral("json"),
                  QStringLiteral("metadata_.json")},
        PathsCase{"MetadataCollisionAnyCase", QStringLiteral("METADATA.JSON"), QStringLiteral("json"),
                  QStringLiteral("METADATA_.JSON")},
        PathsCase{"HiddenName", QStringLiteral(".profile"), std::nullopt, QStringLiteral("_.profile")},
        PathsCase{"LockFileName", QStringLiteral("~$report"), QStringLiteral("docx"),
                  QStringLiteral("_~$report.docx")},
        PathsCase{"NameIsOnlyTheEnding", QStringLiteral(".pdf"), QStringLiteral("pdf"),
                  QStringLiteral("_.pdf")},
        PathsCase{"TildeInFront", QStringLiteral("~Entwurf"), QStringLiteral("docx"),
                  QStringLiteral("_~Entwurf.docx")},
        PathsCase{"TemporaryEnding", QStringLiteral("Notiz"), QStringLiteral("TMP"),
                  QStringLiteral("Notiz.TMP_")},
        PathsCase{"BackupEnding", QStringLiteral("Notiz~"), std::nullopt, QStringLiteral("Notiz~_")},
        PathsCase{"TooLong", kLongName, QStringLiteral("docx"), QString()},
        // 254 bytes at most: the name keeps 248 of them beside its ending.
        PathsCase{"NameOfAMegabyte", kMegabyte, QStringLiteral("docx"), kMegabyte.left(248) + QStringLiteral(".docx")},
        // An absurd ending keeps half of the bytes, its dot included.
        PathsCase{"EndingOfAMegabyte", QStringLiteral("Bericht"), kMegabyte,
                  QStringLiteral("Bericht.") + kMegabyte.left(126)},
        // 249 bytes for the name: 62 whole characters of 4 bytes, no half of the 63rd.
        PathsCase{"SurrogatePairsAtTheCut", repeated(kLaughing, 100), QStringLiteral("txt"),
                  repeated(kLaughing, 62) + QStringLiteral(".txt")}),
    [](const ::testing::TestParamInfo<PathsCase>& info) { return std::string(info.param.label); });

// 600 bytes of name are cut down. More than 240 bytes must remain, so the cut uses most of the
// length budget and does not drop ".docx" to make room.
TEST(WorkingCopyPaths, LongNamesKeepTheirEnding) {
  const QString fileName = WorkingCopyPaths::documentFileName(kLongName, QStringLiteral("docx"));
  EXPECT_TRUE(fileName.endsWith(QStringLiteral(".docx")));
  EXPECT_GT(fileName.toUtf8().size(), 240);
}

// The scratch names cover a leading "~$", a leading "~", ".~lock", a leading dot, a ".tmp" ending
// in either case and a trailing "~". The document names include outputs of documentFileName such
// as "_~Entwurf.docx" and "Notiz.TMP_", so renamed working copies are not taken for scratch files.
// "Budget.tmpl" shows that the ending must match as a whole.
TEST(WorkingCopyPaths, EditorsScratchFiles) {
  for (const char* scratch : {"~$otokoll.docx", "~WRL0001.tmp", ".~lock.Protokoll.docx#", ".hidden",
                              "lu4711abcd.tmp", "PPT12A.TMP", "Protokoll.docx~"}) {
    EXPECT_TRUE(WorkingCopyPaths::isEditorScratchFile(QString::fromLatin1(scratch))) << scratch;
  }
  for (const char* document :
       {"Protokoll.docx", "_~Entwurf.docx", "Notiz.TMP_", "tmp", "Budget.tmpl", "a~b.txt"}) {
    EXPECT_FALSE(WorkingCopyPaths::isEditorScratchFile(QString::fromLatin1(document))) << document;
  }
}

TEST(WorkingCopyPaths, DocumentFolderNames) {
  // Only "doc_" followed by a plain positive decimal is accepted. Zero, a sign, a space, letters,
  // a missing number and another prefix are all rejected. The 20-digit value exceeds the 64-bit
  // range, so overflow must also give std::nullopt.
  EXPECT_EQ(WorkingCopyPaths::documentIdFromFolderName(QStringLiteral("doc_42")), 42);
  for (const char* bad : {"doc_0", "doc_abc", "doc_", "doc_-3", "doc_+5", "doc_ 5", "tenant_5", "doc_99999999999999999999"}) {
    EXPECT_EQ(WorkingCopyPaths::documentIdFromFolderName(QString::fromLatin1(bad)), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace velmora
