// The receipt template screen against the demo parish: filled once from the server, the colour
// check, saving with its snack bar, a refused save that keeps what was typed, and the logo.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/services/system/file_import_service.h"
#include "key_management.pb.h"
#include "key_settings_fixture.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "shared/virtual_timers.h"

namespace velmora::test {
namespace {

// Answers every open dialog with the file it was given (none: cancelled).
class PickingDialogs : public NativeFileDialogs {
 public:
  // Records the accepted-type group of each request, so a test can wait for the request and check
  // the offered extensions. It then answers with the preset path, or with an outcome holding no
  // paths when path is empty.
  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup& group, bool) override {
    asked = group;
    FileDialogOutcome outcome;
    if (!path.isEmpty()) outcome.paths << path;
    co_return outcome;
  }
  // The save and directory dialogs answer with an empty outcome; these tests drive only the open
  // dialog.
  QCoro::Task<FileDialogOutcome> saveFile(const QString&, const QList<AcceptedTypeGroup>&) override {
    co_return FileDialogOutcome{};
  }
  QCoro::Task<FileDialogOutcome> directory(const QString&) override { co_return FileDialogOutcome{}; }
  // Set by the test before each click on the logo button; it stays empty for the first choice,
  // which therefore brings back no file.
  QString path;
  // Empty until the first openFiles call, which lets a test wait until the screen has actually
  // asked for a file.
  std::optional<AcceptedTypeGroup> asked;
};

class ExportTemplateScreenTest : public KeySettingsFixture {
 protected:
  // The order matters: the panel must be open before a tab can be opened, and the dialogs are
  // installed before the screen exists so every logo click reaches PickingDialogs. The virtual
  // timers are given before any save so the snack bar can be stepped by hand.
  void SetUp() override {
    KeySettingsFixture::SetUp();
    ASSERT_NE(openPanel(), nullptr);
    dialogs_ = std::make_shared<PickingDialogs>();
    // Installed for the whole process, which is why TearDown sets it back to nullptr before the
    // fixture's own teardown.
    FileImportService::setDialogs(dialogs_);
    // Index 3 is the fourth tab, the one the panel test expects to read "Exportvorlage".
    screen_ = openTab<ExportTemplateScreen>(3);
    ASSERT_NE(screen_, nullptr);
    screen_->setTimers(timers_);
    // Waiting for the first fill means every test starts from the server's template rather than
    // from an empty form.
    ASSERT_TRUE(pumpUntil([&] { return screen_->isFilled(); }));
  }
  void TearDown() override {
    FileImportService::setDialogs(nullptr);
    KeySettingsFixture::TearDown();
  }
  // Selecting all, pressing Delete and then typing replaces the whole content; with an empty text
  // the field simply ends up empty.
  static void retype(QPlainTextEdit* area, const QString& text) {
    area->selectAll();
    QTest::keyClick(area, Qt::Key_Delete);
    typeText(area, text);
  }
  static void retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
  }
  // A click on the box in front of the label.
  static void tick(QCheckBox* box) {
    // Eight pixels from the left edge lands on the box itself rather than on its label, at half
    // the widget's height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  // Every receipt-template command recorded by the fake backend, in the order sent, refused ones
  // included.
  std::vector<fake::RecordedCall> saves() { return commands(communicator::KEY_COMMAND_RECEIPT_TEMPLATE); }
  QString snackAfterSave() {
    QString text;
    // The assignment inside the condition keeps the latest snack text, so the loop ends only once
    // the save is over and a text shows. On a timeout the last read, possibly empty, is returned
    // and the caller's expectation fails.
    pumpUntil([&] { return !screen_->isSaving() && !(text = screen_->snackBar()->text()).isEmpty(); });
    return text;
  }

  ExportTemplateScreen* screen_ = nullptr;
  std::shared_ptr<PickingDialogs> dialogs_;
  // A fresh set of virtual timers per test, so time passes only through advance.
  std::shared_ptr<VirtualTimers> timers_ = std::make_shared<VirtualTimers>();
};

TEST_F(ExportTemplateScreenTest, TheFormIsFilledFromTheTenantsTemplate) {
  EXPECT_EQ(screen_->colorEdit()->text(), QStringLiteral("#2E5C8A"));
  EXPECT_EQ(screen_->headerEdit()->toPlainText(), QStringLiteral("Pfarrei St. Martin – Schlüsselquittung"));
  EXPECT_EQ(screen_->footerEdit()->toPlainText(),
            QStringLiteral("Bitte den Verlust eines Schlüssels sofort dem Sekretariat melden."));
  // The demo template has no custom template path.
  EXPECT_TRUE(screen_->pathEdit()->text().isEmpty());
  QList<bool> flags;
  for (QCheckBox* box : screen_->flagBoxes()) flags << box->isChecked();
  // Only the fifth box, info, starts unticked; the save test shows index 2 is the depot box and
  // index 4 the info box.
  EXPECT_EQ(flags, (QList<bool>{true, true, true, true, false}));
  EXPECT_EQ(screen_->logoButton()->text(), QStringLiteral("Logo wählen"));
  // With no logo in the demo template, the remove button stays hidden.
  EXPECT_FALSE(screen_->removeLogoButton()->isVisible());
  EXPECT_EQ(screen_->saveButton()->text(), QStringLiteral("Speichern"));
}

TEST_F(ExportTemplateScreenTest, TheColourIsCheckedBeforeAnythingIsSent) {
  struct Case {
    QString colour;
    bool passes;
  };
  const Case cases[] = {
      {"1A73E", false}, {"#1A73E8#", false}, {"#1A73E8", true}, {"1A73E8", true}, {"  ", true}};
  // Counts the passing cases, so it always equals the number of saves that should have reached the
  // backend.
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour.toStdString());
    retype(screen_->colorEdit(), c.colour);
    QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
    if (c.passes) {
      ++sent;
      // Waiting until the save is also finished keeps the next click from landing while a save is
      // still in flight.
      ASSERT_TRUE(pumpUntil([&] { return saves().size() == sent && !screen_->isSaving(); }));
      EXPECT_FALSE(screen_->colorField()->errorLabel()->isVisible());
    } else {
      // A refused colour never leaves the screen, so one pass of the event loop is enough for the
      // message to show.
      QCoreApplication::processEvents();
      EXPECT_EQ(screen_->colorField()->errorLabel()->text(),
                QStringLiteral("Ungültiger Hex-Farbcode (6 Zeichen ohne #)"));
      EXPECT_TRUE(screen_->colorField()->errorLabel()->isVisible());
      EXPECT_EQ(saves().size(), sent);
    }
  }
  // A blank colour is stored absent; the colour is sent as entered.
  EXPECT_EQ(payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[0]).primarycolor(), "#1A73E8");
  EXPECT_EQ(payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[1]).primarycolor(), "1A73E8");
  // The third save is the blank "  " case, sent as an empty string.
  EXPECT_EQ(payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[2]).primarycolor(), "");
}

TEST_F(ExportTemplateScreenTest, SavingSendsTheFormAndShowsASnackBarForFourSeconds) {
  // The spaces round the header test the trim: the payload carries "Pfarrei St. Anna" while the
  // form keeps the spaces.
  retype(screen_->headerEdit(), QStringLiteral("  Pfarrei St. Anna  "));
  retype(screen_->footerEdit(), QString());
  retype(screen_->pathEdit(), QStringLiteral("/Vorlagen/quittung.docx"));
  // Each click flips a box: index 2 goes from ticked to unticked, index 4 from unticked to ticked.
  tick(screen_->flagBoxes()[2]);  // depot off
  tick(screen_->flagBoxes()[4]);  // info on
  QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
  EXPECT_EQ(snackAfterSave(), QStringLiteral("Exportvorlage gespeichert."));
  ASSERT_EQ(saves().size(), 1u);
  const auto sent = payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[0]);
  // The template is saved for the fixture's tenant.
  EXPECT_EQ(sent.pfarreiid(), kSettingsTenant);
  EXPECT_EQ(sent.headertext(), "Pfarrei St. Anna");
  EXPECT_EQ(sent.footertext(), "");
  EXPECT_EQ(sent.customtemplatenextcloudpath(), "/Vorlagen/quittung.docx");
  // The colour was not touched, so the server's value goes back.
  EXPECT_EQ(sent.primarycolor(), "#2E5C8A");
  EXPECT_TRUE(sent.showaddress() && sent.showcontact() && sent.showbemerkung() && sent.showinfo());
  EXPECT_FALSE(sent.showdepot());
  // The button is enabled again once the save is over.
  EXPECT_TRUE(screen_->saveButton()->isEnabled());
  // A later rebuild of the screen's data does not overwrite what is in the form.
  EXPECT_EQ(screen_->headerEdit()->toPlainText(), QStringLiteral("  Pfarrei St. Anna  "));

  // At 3999 ms the snack bar still shows and one more millisecond hides it, which pins the
  // duration to exactly four seconds.
  timers_->advance(std::chrono::milliseconds(3999));
  EXPECT_TRUE(screen_->snackBar()->isVisible());
  timers_->advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(screen_->snackBar()->isVisible());
}

TEST_F(ExportTemplateScreenTest, ARefusedSaveKeepsWhatWasTypedAndTheNextSaveGoesThrough) {
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.errorMessage = "Vorlage gesperrt";
  // One refusal only: the first save fails and the second one reaches the backend.
  fault.times = 1;
  backend().faults().setActionFault(communicator::KEY_COMMAND_RECEIPT_TEMPLATE, fault);
  retype(screen_->headerEdit(), QStringLiteral("Pfarrei St. Anna"));
  retype(screen_->colorEdit(), QStringLiteral("#AA0000"));
  QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
  // The refused save's snack bar carries the fixed prefix followed by the server's message.
  const QString snack = snackAfterSave();
  EXPECT_TRUE(snack.startsWith(QStringLiteral("Fehler beim Speichern: "))) << snack.toStdString();
  EXPECT_TRUE(snack.contains(QStringLiteral("Vorlage gesperrt"))) << snack.toStdString();
  // The error shows, and the form with what was typed stays usable.
  EXPECT_TRUE(pumpUntil([&] { return screen_->errorText().startsWith(QStringLiteral("Fehler: ")); }))
      << screen_->errorText().toStdString();
  EXPECT_TRUE(screen_->headerEdit()->isVisible());
  EXPECT_EQ(screen_->headerEdit()->toPlainText(), QStringLiteral("Pfarrei St. Anna"));
  EXPECT_EQ(screen_->colorEdit()->text(), QStringLiteral("#AA0000"));
  EXPECT_TRUE(screen_->saveButton()->isEnabled());

  QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
  // Two recorded saves, because the refused one is recorded too.
  ASSERT_TRUE(pumpUntil([&] { return saves().size() == 2 && !screen_->isSaving(); }));
  EXPECT_EQ(snackAfterSave(), QStringLiteral("Exportvorlage gespeichert."));
  // A successful save clears the error text left by the refusal.
  EXPECT_TRUE(pumpUntil([&] { return screen_->errorText().isEmpty(); }));
  // The second payload carries the header typed before the refusal.
  EXPECT_EQ(payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[1]).headertext(), "Pfarrei St. Anna");
}

TEST_F(ExportTemplateScreenTest, ALogoIsChosenSavedAndRemoved) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("logo.png"));
  // A real 96 by 48 PNG on disk, so the screen reads and previews an actual file whose bytes can
  // be compared.
  QImage image(96, 48, QImage::Format_ARGB32);
  image.fill(QColor(0x2E, 0x5C, 0x8A));
  ASSERT_TRUE(image.save(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();

  // Cancelled: nothing changes.
  QTest::mouseClick(screen_->logoButton(), Qt::LeftButton);
  // With path still empty the dialog answers with no file; waiting on asked shows the dialog was
  // opened even though nothing changes.
  ASSERT_TRUE(pumpUntil([&] { return dialogs_->asked.has_value(); }));
  EXPECT_EQ(dialogs_->asked->extensions, (QStringList{"png", "jpg", "jpeg"}));
  EXPECT_FALSE(screen_->logo().has_value());

  // A file that cannot be read leaves the logo as it is.
  dialogs_->path = dir.filePath(QStringLiteral("missing.png"));
  QTest::mouseClick(screen_->logoButton(), Qt::LeftButton);
  // Reading a missing file has no dialog round trip to wait for, so one event pass is enough.
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen_->logo().has_value());

  dialogs_->path = path;
  QTest::mouseClick(screen_->logoButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return screen_->logo().has_value(); }));
  // The stored logo is byte for byte the file as read.
  EXPECT_EQ(*screen_->logo(), bytes);
  EXPECT_TRUE(screen_->logoImage()->isVisible());
  // The preview pixmap is 48 pixels tall, the height of the test image.
  EXPECT_EQ(screen_->logoImage()->pixmap().height(), 48);
  EXPECT_EQ(screen_->logoButton()->text(), QStringLiteral("Ändern"));
  ASSERT_TRUE(screen_->removeLogoButton()->isVisible());
  QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saves().size() == 1 && !screen_->isSaving(); }));
  // The logo goes to the server as the same bytes.
  EXPECT_EQ(
      QByteArray::fromStdString(payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[0]).logobytes()),
      bytes);

  QTest::mouseClick(screen_->removeLogoButton(), Qt::LeftButton);
  // Removing takes effect at once, with no wait.
  EXPECT_FALSE(screen_->logo().has_value());
  EXPECT_FALSE(screen_->logoImage()->isVisible());
  EXPECT_EQ(screen_->logoButton()->text(), QStringLiteral("Logo wählen"));
  QTest::mouseClick(screen_->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saves().size() == 2 && !screen_->isSaving(); }));
  // After removal the next save sends empty logo bytes.
  EXPECT_TRUE(payloadOf<key_management::ProtoKeyReceiptTemplate>(saves()[1]).logobytes().empty());
}

}  // namespace
}  // namespace velmora::test
