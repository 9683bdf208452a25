// The exports: the receipt (PDF) and the lists (Excel) fetched from the fake backend, stored where
// the save dialog says, read back, and opened only when they are PDF, Excel or Word files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QtEndian>

#include "key_management.pb.h"
#include "key_management_app_fixture.h"
#include "modules/key_management/presentation/export/key_export.h"
#include "support/run_task.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

// The files of a zip archive (stored or deflated), read through its central directory.
std::map<QString, QByteArray> unzip(const QByteArray& zip) {
  std::map<QString, QByteArray> files;
  const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
  const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
  // The end-of-central-directory record is at least 22 bytes long, so the scan starts at the last
  // offset where it fits and walks back past any archive comment until it finds the record's
  // signature.
  qsizetype end = zip.size() - 22;
  while (end >= 0 && u32(end) != 0x06054b50) --end;
  // The input is not an archive: an empty map is returned, so sheetRows then reports no sheets.
  if (end < 0) return files;
  // Reads the entry count and the offset of the central directory from the end record.
  const int entries = u16(end + 10);
  qsizetype at = u32(end + 16);
  // The loop stops at the entry count, at the end of the buffer, or at the first header without
  // the central-directory signature, so a damaged archive yields the entries read up to that
  // point.
  for (int i = 0; i < entries && at + 46 <= zip.size() && u32(at) == 0x02014b50; ++i) {
    const int method = u16(at + 10);
    const quint32 packed = u32(at + 20);
    const quint32 size = u32(at + 24);
    const int nameLength = u16(at + 28);
    const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
    const qsizetype local = u32(at + 42);
    // The data starts after the local header's 30 fixed bytes plus its own name and extra fields,
    // whose lengths may differ from those in the central copy.
    const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
    // The buffer is sized to the uncompressed size, so inflate can write the whole entry in one
    // call.
    QByteArray content(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (method == 0) {
      content = zip.mid(data, size);
    } else {
      z_stream stream{};
      // Negative window bits select a raw deflate stream with no zlib header, which is how zip
      // stores its deflated entries.
      inflateInit2(&stream, -MAX_WBITS);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
      stream.avail_in = packed;
      stream.next_out = reinterpret_cast<Bytef*>(content.data());
      stream.avail_out = size;
      inflate(&stream, Z_FINISH);
      inflateEnd(&stream);
    }
    files[name] = content;
    // Moves to the next central header: 46 fixed bytes plus the name, extra-field and comment
    // lengths.
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);
  }
  return files;
}

// Sheet name -> number of rows, from a workbook's XML.
std::map<QString, int> sheetRows(const QByteArray& workbook) {
  const auto files = unzip(workbook);
  std::map<QString, int> rows;
  const auto book = files.find(QStringLiteral("xl/workbook.xml"));
  if (book == files.end()) return rows;
  // Expects the name attribute before sheetId and a worksheet part named after the sheetId; for
  // example, sheetId 3 is read from xl/worksheets/sheet3.xml.
  static const QRegularExpression sheet(QStringLiteral("<sheet name=\"([^\"]*)\" sheetId=\"(\\d+)\""));
  for (auto match = sheet.globalMatch(QString::fromUtf8(book->second)); match.hasNext();) {
    const auto m = match.next();
    const auto xml = files.find(QStringLiteral("xl/worksheets/sheet%1.xml").arg(m.captured(2)));
    // Counts row start tags; -1 marks a sheet that the workbook lists but whose part is missing.
    rows[m.captured(1)] = xml == files.end() ? -1 : static_cast<int>(xml->second.count("<row "));
  }
  return rows;
}

int pdfPages(const QString& path) {
  QPdfDocument document;
  document.load(path);
  // Returns -1 when the file cannot be loaded as a PDF, so an unreadable file fails the page-count
  // check instead of reading as zero pages.
  return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : -1;
}

class KeyManagementExportTest : public KeyManagementAppFixture {};

TEST_F(KeyManagementExportTest, ReceiptFromTheCardIsStoredReadBackAndOpened) {
  ASSERT_TRUE(downloads_.isValid());
  // Set before the export starts, so the scripted dialog returns this path.
  dialogs_->answer = downloads_.filePath(QStringLiteral("quittung.pdf"));
  openKeyManagement();
  cardMenu(QStringLiteral("Hans Müller"));
  chooseFromMenu(QStringLiteral("Quittung herunterladen"));
  // The opener is called only after the file has been stored, so one recorded open means the whole
  // chain ran; on timeout the messages show where it stopped.
  ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == 1; }, 15000))
      << messages().join(" | ").toStdString();
  EXPECT_EQ(opener_->opened.first(), dialogs_->answer);
  // The suggested name is built from the key number and the recipient's last name.
  EXPECT_EQ(dialogs_->suggestedNames, QStringList{QStringLiteral("Quittung_HS-01_Müller.pdf")});
  ASSERT_EQ(dialogs_->offeredGroups.size(), 1);
  EXPECT_EQ(dialogs_->offeredGroups.first(),
            (QList<AcceptedTypeGroup>{{QStringLiteral("PDF"), QStringList{QStringLiteral("pdf")}}}));
  // Reading the stored file back checks that the written bytes form a valid one-page PDF.
  EXPECT_EQ(pdfPages(dialogs_->answer), 1);
  EXPECT_TRUE(messages().contains(QStringLiteral("Datei gespeichert: ") + dialogs_->answer));
  const auto receipts = backend().recorder().callsWithAction(communicator::KEY_QUERY_RECEIPT_AUSGABE);
  ASSERT_EQ(receipts.size(), 1u);
  key_management::ProtoKeyReceiptRequest asked;
  // The request is unpacked from the recorded query's Any payload; distribution id 1 belongs to
  // the card that was right-clicked.
  ASSERT_TRUE(receipts.front().query->data().UnpackTo(&asked));
  EXPECT_EQ(asked.schluesselausgabeid(), 1);
  EXPECT_EQ(asked.pfarreiid(), kKeyTenant);
}

TEST_F(KeyManagementExportTest, ListExportFollowsSelectionAndViewMode) {
  ASSERT_TRUE(downloads_.isValid());
  openKeyManagement();
  // Without a selection, in activeOnly: every active key set, open distributions only.
  dialogs_->answer = downloads_.filePath(QStringLiteral("alle.xlsx"));
  pressBar(QStringLiteral("Schlüssel exportieren"));
  ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == 1; }, 15000))
      << messages().join(" | ").toStdString();
  QFile all(dialogs_->answer);
  ASSERT_TRUE(all.open(QIODevice::ReadOnly));
  // Three sheets, one per active key set, each with two rows in this activeOnly export.
  EXPECT_EQ(sheetRows(all.readAll()), (std::map<QString, int>{{"HS-01", 2}, {"KR-21", 2}, {"SZ-12", 2}}));
  EXPECT_EQ(dialogs_->suggestedNames.last(), QStringLiteral("Schluesselausgaben.xlsx"));
  EXPECT_EQ(dialogs_->offeredGroups.last().first().label, QStringLiteral("Excel"));

  // One key set in allData: its sheet with the returned distribution too.
  clickTile(QStringLiteral("SZ-12"));
  // Waits until the bar reflects the tile selection; the changed label shows that the export now
  // targets one key set.
  ASSERT_TRUE(pumpUntil([&] { return exportLabel() == QStringLiteral("Ausgabe exportieren"); }));
  // The view mode is changed through the notifier rather than the UI, after the selection, so the
  // export request carries both the selection and the mode.
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  dialogs_->answer = downloads_.filePath(QStringLiteral("sz.xlsx"));
  pressBar(QStringLiteral("Ausgabe exportieren"));
  ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == 2; }, 15000))
      << messages().join(" | ").toStdString();
  QFile one(dialogs_->answer);
  ASSERT_TRUE(one.open(QIODevice::ReadOnly));
  // One row more than SZ-12 had in the first export, because allData adds its returned
  // distribution.
  EXPECT_EQ(sheetRows(one.readAll()), (std::map<QString, int>{{"SZ-12", 3}}));
  const auto lists = backend().recorder().callsWithAction(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL);
  ASSERT_EQ(lists.size(), 2u);
  key_management::ProtoKeyListPdfRequest first;
  key_management::ProtoKeyListPdfRequest second;
  ASSERT_TRUE(lists[0].query->data().UnpackTo(&first));
  ASSERT_TRUE(lists[1].query->data().UnpackTo(&second));
  // The request made without a selection carries key set 0, and includeinactive follows the view
  // mode: false for activeOnly, true for allData on key set 2.
  EXPECT_EQ(first.schluesselid(), 0);
  EXPECT_FALSE(first.includeinactive());
  EXPECT_EQ(second.schluesselid(), 2);
  EXPECT_TRUE(second.includeinactive());
}

TEST_F(KeyManagementExportTest, CancelledSaveAndFailingReceiptAreReported) {
  openKeyManagement();
  // With no answer, the scripted dialog returns no path; this must end as a cancelled save with
  // nothing opened.
  dialogs_->answer.clear();
  cardMenu(QStringLiteral("Hans Müller"));
  chooseFromMenu(QStringLiteral("Quittung herunterladen"));
  ASSERT_TRUE(
      pumpUntil([&] { return messages().contains(QStringLiteral("Speichern abgebrochen.")); }, 15000));
  EXPECT_TRUE(opener_->opened.isEmpty());

  // From here on, every receipt query fails with a validation error whose message must reach the
  // user.
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.errorMessage = "Vorlage fehlt";
  backend().faults().setActionFault(communicator::KEY_QUERY_RECEIPT_AUSGABE, fault);
  // Waits until the first context menu is gone before opening the next one on the card.
  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() == nullptr; }));
  cardMenu(QStringLiteral("Hans Müller"));
  chooseFromMenu(QStringLiteral("Quittung herunterladen"));
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (const QString& m : messages())
          if (m.startsWith(QStringLiteral("Fehler beim PDF-Export: ")) &&
              m.contains(QStringLiteral("Vorlage fehlt")))
            return true;
        return false;
      },
      15000))
      << messages().join(" | ").toStdString();
  // Still one: the failing fetch ends before the save dialog would appear, so the second attempt
  // never asks for a path.
  EXPECT_EQ(dialogs_->suggestedNames.size(), 1);
  EXPECT_TRUE(opener_->opened.isEmpty());
}

// downloadKeyPdf on its own, with payloads the fake would not send: names from the server are
// reduced to a base name, and only PDF, Excel and Word files are opened.
class KeyExportRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    FileImportService::setDialogs(dialogs_);
    // A bare provider container with only the opener overridden; no application window, backend or
    // sign-in is involved.
    container_ = std::make_unique<platform::ProviderContainer>(
        std::vector<platform::ProviderOverride>{keyExportFileOpenerProvider.overrideWithValue(opener_)});
    container_->notifier(appMessageBusProvider).setTimers(std::make_shared<HeldDelayedCalls>());
    // German locale, so the messages compared below are the German texts.
    container_->notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  }
  void TearDown() override { FileImportService::setDialogs(nullptr); }

  // The fetch lambda hands back the given payload unchanged, which lets tests feed names and bytes
  // the fake backend never produces.
  void exportPayload(const KeyFilePayload& payload) {
    QWidget context;
    run(downloadKeyPdf(
        &context, [payload]() -> QCoro::Task<KeyFilePayload> { co_return payload; }, *container_));
  }
  QStringList messages() {
    QStringList out;
    for (const AppMessage& m : container_->notifier(appMessageBusProvider).messages()) out << m.message;
    return out;
  }

  QTemporaryDir dir_;
  std::shared_ptr<ScriptedSaveDialogs> dialogs_ = std::make_shared<ScriptedSaveDialogs>();
  std::shared_ptr<KeyExportRecordingOpener> opener_ = std::make_shared<KeyExportRecordingOpener>();
  std::unique_ptr<platform::ProviderContainer> container_;
};

TEST_F(KeyExportRoutineTest, SuggestedNameIsReducedAndOfferedWithItsTypeGroup) {
  // Worked cases: the path-like names keep only their base name; in "a\x01\x1f..b.pdf" the control
  // characters are dropped and the dots collapse to one; ".." and "" leave no name and fall back
  // to the all-files group; the extension picks the group whatever its case.
  const struct {
    const char* suggested;
    const char* proposed;
    const char* group;
  } cases[] = {
      {"Liste.XLSX", "Liste.XLSX", "Excel"},
      {"../../etc/Quittung.pdf", "Quittung.pdf", "PDF"},
      {"C:\\Users\\x\\Vertrag.docx", "Vertrag.docx", "Word"},
      {"a\x01\x1f..b.pdf", "a.b.pdf", "PDF"},
      {"..", "", "Alle Dateien"},
      {"", "", "Alle Dateien"},
      {"ohne_endung", "ohne_endung", "Alle Dateien"},
  };
  for (const auto& c : cases) {
    // Cleared for every case, so each dialog returns no path and the routine ends cancelled
    // without writing a file.
    dialogs_->answer.clear();
    exportPayload({QByteArray("x"), QString::fromUtf8(c.suggested)});
    ASSERT_FALSE(dialogs_->suggestedNames.isEmpty());
    EXPECT_EQ(dialogs_->suggestedNames.last(), QString::fromUtf8(c.proposed)) << c.suggested;
    EXPECT_EQ(dialogs_->offeredGroups.last().first().label, QString::fromUtf8(c.group)) << c.suggested;
    // The cancellation message comes last, showing that the routine got past the dialog without an
    // error.
    EXPECT_EQ(messages().last(), QStringLiteral("Speichern abgebrochen.")) << c.suggested;
  }
}

TEST_F(KeyExportRoutineTest, OnlyDocumentsAreOpenedAndAFailedOpenWarns) {
  // Stored but never opened: other files, the old Office formats that can carry macros, and a
  // name given in the save dialog of a type the desktop would run.
  for (const char* name : {"notiz.txt", "liste.xls", "vertrag.doc", "LISTE.XLS", "makro.docm",
                           "quittung.pdf.exe", "QUITTUNG.PDF.BAT", "liste.sh", "start.desktop"}) {
    SCOPED_TRACE(name);
    dialogs_->answer = dir_.filePath(QString::fromLatin1(name));
    // The content does not matter here; the extension of the chosen name decides whether the
    // opener is called.
    exportPayload({QByteArray("text"), QString::fromLatin1(name)});
    // The file is written in every case: declining to open it does not skip the write.
    EXPECT_TRUE(QFile::exists(dialogs_->answer));
    EXPECT_TRUE(opener_->opened.isEmpty());
    EXPECT_EQ(messages().last(), QStringLiteral("Datei gespeichert: ") + dialogs_->answer);
  }
  // The current formats are opened, whatever the case of their extension.
  for (const char* name : {"liste.xlsx", "vertrag.DOCX"}) {
    SCOPED_TRACE(name);
    opener_->opened.clear();
    dialogs_->answer = dir_.filePath(QString::fromLatin1(name));
    exportPayload({QByteArray("PK"), QString::fromLatin1(name)});
    EXPECT_EQ(opener_->opened, QStringList{dialogs_->answer});
  }
  opener_->opened.clear();

  // The opener now reports that no application can open the file: the user is warned, yet the
  // stored bytes stay exactly as written.
  opener_->result = KeyExportFileOpener::ResultType::noAppToOpen;
  dialogs_->answer = dir_.filePath(QStringLiteral("quittung.pdf"));
  exportPayload({QByteArray("%PDF"), QStringLiteral("quittung.pdf")});
  EXPECT_EQ(opener_->opened, QStringList{dialogs_->answer});
  EXPECT_EQ(messages().last(), QStringLiteral("Lokale Datei konnte nicht geöffnet werden."));
  QFile stored(dialogs_->answer);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), QByteArray("%PDF"));
}

TEST_F(KeyExportRoutineTest, AWriteFailureIsAnExportError) {
  // The parent folder does not exist inside dir_, so writing the file fails; this is reported as
  // an export error and nothing is opened.
  dialogs_->answer = dir_.filePath(QStringLiteral("fehlt/quittung.pdf"));
  exportPayload({QByteArray("%PDF"), QStringLiteral("quittung.pdf")});
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Fehler beim PDF-Export: ")))
      << messages().last().toStdString();
  EXPECT_TRUE(opener_->opened.isEmpty());
}

}  // namespace
}  // namespace velmora::test
