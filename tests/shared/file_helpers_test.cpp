#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcorotask.h>

#include "core/logging/app_logger.h"
#include "core/services/system/file_import_service.h"
#include "core/services/system/open_in_file_manager_helper.h"
#include "shared/utils/qt_native_file_dialogs.h"

using namespace velmora;

namespace {

class FakeDialogs : public NativeFileDialogs {
 public:
  FileDialogOutcome next;
  bool throwError = false;
  std::optional<AcceptedTypeGroup> lastGroup;
  bool lastMultiple = false;

  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup& group, bool multiple) override {
    lastGroup = group;
    lastMultiple = multiple;
    // The request is recorded before the throw, so a failing pick can still be checked for what it
    // asked for.
    if (throwError) throw std::runtime_error("portal unavailable");
    co_return next;
  }
  QCoro::Task<FileDialogOutcome> saveFile(const QString&, const QList<AcceptedTypeGroup>&) override {
    co_return next;
  }
  QCoro::Task<FileDialogOutcome> directory(const QString&) override { co_return next; }
};

class FileImportServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { FileImportService::setDialogs(fake); }
  void TearDown() override { FileImportService::setDialogs(nullptr); }
  // The service receives this shared pointer, while the test keeps its own copy to script outcomes
  // and read the recorded request.
  std::shared_ptr<FakeDialogs> fake = std::make_shared<FakeDialogs>();
};

TEST_F(FileImportServiceTest, WithoutArgumentsAnyFileUnderTheDefaultLabel) {
  fake->next.paths = {"/tmp/b.txt", "/tmp/a.pdf"};
  const PickFilesResult r = QCoro::waitFor(FileImportService::pickFiles());
  ASSERT_TRUE(r.files);
  // Each picked file's name is the last path component, and the dialog's order is kept.
  EXPECT_EQ(*r.files, (QList<PickedFile>{{"/tmp/b.txt", "b.txt"}, {"/tmp/a.pdf", "a.pdf"}}));
  ASSERT_TRUE(fake->lastGroup);
  EXPECT_EQ(fake->lastGroup->label, "Dateien auswählen");
  EXPECT_FALSE(fake->lastGroup->extensions);
  EXPECT_TRUE(fake->lastMultiple);
  // With no extension list, the filter is the label followed by "(*)".
  EXPECT_EQ(QtNativeFileDialogs::nameFilter(*fake->lastGroup), "Dateien auswählen (*)");
}

TEST_F(FileImportServiceTest, CancelFailureAndSingleFile) {
  fake->next.paths = {};
  PickFilesResult r = QCoro::waitFor(FileImportService::pickFiles());
  EXPECT_TRUE(r.cancelled());
  EXPECT_FALSE(r.files);  // none, never an empty list

  fake->throwError = true;
  r = QCoro::waitFor(FileImportService::pickFiles());
  EXPECT_FALSE(r.cancelled());
  // The exception's message becomes the result's failure text, which is not counted as a cancel.
  EXPECT_EQ(r.failure, QStringLiteral("portal unavailable"));

  fake->throwError = false;
  fake->next.failure = QStringLiteral("denied");
  EXPECT_EQ(QCoro::waitFor(FileImportService::pickSingleFile(QStringList{"png"}, "Logo")).failure, "denied");

  // Two paths come back for a single pick; only the first, one.png, is used.
  fake->next = FileDialogOutcome{{"/x/one.png", "/x/two.png"}, std::nullopt, std::nullopt};
  const PickSingleFileResult single =
      QCoro::waitFor(FileImportService::pickSingleFile(QStringList{"png", "jpg", "jpeg"}, "Logo wählen"));
  ASSERT_TRUE(single.file);
  EXPECT_EQ(single.file->name, "one.png");
  // Each extension becomes "*.ext" inside the parentheses, in the order given.
  EXPECT_EQ(QtNativeFileDialogs::nameFilter(*fake->lastGroup), "Logo wählen (*.png *.jpg *.jpeg)");

  FileImportService::setDialogs(nullptr);
  // With no dialogs installed, picking fails instead of opening anything.
  EXPECT_TRUE(QCoro::waitFor(FileImportService::pickFiles()).failure);
}

class OpenDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink is keyed by this fixture, so TearDown can detach exactly it.
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { logs << e.message; });
    ASSERT_TRUE(dir.isValid());
    script = dir.filePath("opener.sh");
  }
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    // The default command is put back so that later tests do not run the temporary script.
    OpenInFileManagerHelper::setCommand(QStringLiteral("xdg-open"));
  }
  // An opener that records its arguments and ends with `exitCode`.
  void useOpener(int exitCode) {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\nexit %2\n")
                .arg(dir.filePath("args.txt"))
                .arg(exitCode)
                .toUtf8());
    f.close();
    // Without the owner execute bit, the script could not be started as the command.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    OpenInFileManagerHelper::setCommand(script);
  }
  QStringList recordedArgs() {
    QFile f(dir.filePath("args.txt"));
    // No args.txt means the opener never ran, which reads as an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Each argument ends with a newline; SkipEmptyParts drops the empty piece after the last one.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  QString script;
  QStringList logs;
};

TEST_F(OpenDirectoryTest, MissingDirectoryOrRegularFileIsLoggedAndStartsNothing) {
  useOpener(0);
  QFile file(dir.filePath("plain.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Both a regular file and a missing path are rejected before the opener starts, which the empty
  // argument record at the end confirms.
  for (const QString& path : {dir.filePath("plain.txt"), dir.filePath("missing")}) {
    logs.clear();
    EXPECT_FALSE(QCoro::waitFor(OpenInFileManagerHelper::openDirectory(path)));
    EXPECT_EQ(logs, QStringList{"Directory does not exist"});
  }
  EXPECT_TRUE(recordedArgs().isEmpty());
}

TEST_F(OpenDirectoryTest, ExitCodeDecidesAndThePathIsOneArgument) {
  // A name with blanks, quotes and a leading dash stays one argument and is never read as an option.
  const QString odd = dir.filePath("-rf 'x' $(echo no)");
  ASSERT_TRUE(QDir().mkpath(odd));
  useOpener(0);
  EXPECT_TRUE(QCoro::waitFor(OpenInFileManagerHelper::openDirectory(odd)));
  // The opener receives the path in cleaned form, as one single argument.
  EXPECT_EQ(recordedArgs(), QStringList{QDir::cleanPath(odd)});
  EXPECT_TRUE(logs.isEmpty());

  // Exit code 3 turns the result false.
  useOpener(3);
  EXPECT_FALSE(QCoro::waitFor(OpenInFileManagerHelper::openDirectory(dir.path())));
  EXPECT_TRUE(logs.isEmpty());  // a non-zero exit code is not logged
}

TEST_F(OpenDirectoryTest, AnOpenerThatCannotStartIsLoggedAsAnError) {
  // A command that does not exist fails to start, unlike a non-zero exit, and is logged.
  OpenInFileManagerHelper::setCommand(dir.filePath("no-such-program"));
  EXPECT_FALSE(QCoro::waitFor(OpenInFileManagerHelper::openDirectory(dir.path())));
  EXPECT_EQ(logs, QStringList{"openDirectory failed"});
}

}  // namespace
