// Working copies against the fake backend with both sides changing: what each combination of a
// local edit, a server edit, a rename and a deletion leads to, and what the user is asked.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "document.pb.h"
#include "sync_scenario_fixture.h"

namespace velmora::test {
namespace {

using State = DocumentSyncState;
using Choice = DocumentConflictChoice;

class SyncScenarios : public SyncScenarioFixture {};

TEST_F(SyncScenarios, FirstOpenDownloadsAndRecordsTheServerVersion) {
  const QString file = openWorkingCopy(kProtocol);
  ASSERT_FALSE(file.isEmpty());
  EXPECT_TRUE(file.endsWith(QStringLiteral("/test/tenant_101/doc_100/Protokoll Januar.docx"))) << file.toStdString();
  EXPECT_EQ(readFile(file), *serverBytes(kProtocol));

  const DocumentModel document = serverDocument(kProtocol);
  const auto metadata = manager_->readMetadata(document);
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata->tenantId, kTenant);
  EXPECT_EQ(metadata->documentId, kProtocol);
  EXPECT_EQ(metadata->serverChangedAtUtc, LocalDocumentManager::serverChangedAt(document));
  EXPECT_EQ(metadata->localSyncedHash, FileHash::sha256(*serverBytes(kProtocol)));
  EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("metadata.json"), QStringLiteral("Protokoll Januar.docx")}));
  EXPECT_EQ(stateOf(kProtocol), State::synced);
  EXPECT_TRUE(watches_->isWatching(kProtocol));
}

// Opening again after the local file, the server version, or both changed.
struct OpenCase {
  const char* label;
  bool localEdit;
  bool serverEdit;
  State before;
  std::optional<Choice> answer;
  bool opened;
  const char* fileAfter;    // "local", "server" or "original"
  const char* serverAfter;  // "local", "server" or "original"
  bool asked;
};

class OpenAfterChanges : public SyncScenarioFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenAfterChanges, LeadsToTheExpectedCopy) {
  const OpenCase& c = GetParam();
  const QString file = openWorkingCopy(kProtocol);
  ASSERT_FALSE(file.isEmpty());
  const QByteArray original = readFile(file);
  const QByteArray local = "local edit";
  const QByteArray server = "server edit";
  if (c.localEdit) localEdit(file, local);
  if (c.serverEdit) serverEdit(kProtocol, server);
  EXPECT_EQ(stateOf(kProtocol), c.before);

  if (c.answer) choices_->answers.push_back(*c.answer);
  opener_->opened.clear();
  const int downloadsBefore = downloadTicketCount();
  run(actions_->openDocument(serverDocument(kProtocol)));

  EXPECT_EQ(!opener_->opened.isEmpty(), c.opened);
  EXPECT_EQ(choices_->asked.contains(QStringLiteral("open")), c.asked);
  auto bytesOf = [&](const char* which) {
    return QByteArray(which) == "local" ? local : QByteArray(which) == "server" ? server : original;
  };
  const QString current = manager_->getIfExists(serverDocument(kProtocol)).value_or(QString());
  EXPECT_EQ(readFile(current), bytesOf(c.fileAfter));
  EXPECT_EQ(serverBytes(kProtocol).value_or(QByteArray()), bytesOf(c.serverAfter));
  // Only a newer server version or the user's choice downloads.
  const bool downloaded = downloadTicketCount() > downloadsBefore;
  EXPECT_EQ(downloaded, QByteArray(c.fileAfter) == "server");
  if (c.opened) {
    EXPECT_TRUE(watches_->isWatching(kProtocol));
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, OpenAfterChanges,
    ::testing::Values(
        OpenCase{"NothingChanged", false, false, State::synced, std::nullopt, true, "original", "original", false},
        OpenCase{"LocalEdit", true, false, State::localNewer, std::nullopt, true, "local", "original", false},
        OpenCase{"ServerEdit", false, true, State::serverNewer, std::nullopt, true, "server", "server", false},
        OpenCase{"BothCancel", true, true, State::conflict, Choice::cancel, false, "local", "server", true},
        OpenCase{"BothDismissed", true, true, State::conflict, std::nullopt, false, "local", "server", true},
        OpenCase{"BothKeepLocal", true, true, State::conflict, Choice::keepDraft, true, "local", "server", true},
        // "Meine Version hochladen" uploads at once, not at a later save.
        OpenCase{"BothUploadMine", true, true, State::conflict, Choice::uploadLocal, true, "local", "local", true},
        OpenCase{"BothUseServer", true, true, State::conflict, Choice::useServer, true, "server", "server", true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

TEST_F(SyncScenarios, UploadMineAtOpenLeavesTheCopySynchronised) {
  const QString file = openWorkingCopy(kProtocol);
  localEdit(file, "mine");
  serverEdit(kProtocol, "theirs");
  choices_->answers.push_back(Choice::uploadLocal);
  run(actions_->openDocument(serverDocument(kProtocol)));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("mine"));
  EXPECT_EQ(stateOf(kProtocol), State::synced);
}

// Saving a settled change: uploaded at once, or after the user's choice.
struct SaveCase {
  const char* label;
  bool serverEdit;
  bool lastChangedByMe;
  std::optional<Choice> answer;
  bool asked;
  bool uploaded;
  State after;  // state of the copy afterwards (synced when uploaded)
  bool copyRemains;
  const char* message;  // info message shown, "" for none
};

class SaveAfterChanges : public SyncScenarioFixture, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAfterChanges, UploadsOrAsks) {
  const SaveCase& c = GetParam();
  if (c.lastChangedByMe) {
    // The server's version is the user's own.
    serverEdit(kProtocol, "own version", userId_);
  }
  const QString file = openWorkingCopy(kProtocol);
  ASSERT_FALSE(file.isEmpty());
  const QByteArray serverBefore = c.serverEdit ? QByteArray("server edit") : *serverBytes(kProtocol);
  if (c.serverEdit) serverEdit(kProtocol, "server edit", c.lastChangedByMe ? userId_ : 2);
  localEdit(file, "saved in the editor");
  if (c.answer) choices_->answers.push_back(*c.answer);
  infos_.clear();

  run(actions_->saveEditedDocument(serverDocument(kProtocol), file, false));

  EXPECT_EQ(choices_->asked.contains(QStringLiteral("save")), c.asked);
  EXPECT_EQ(serverBytes(kProtocol), c.uploaded ? QByteArray("saved in the editor") : serverBefore);
  EXPECT_EQ(QFileInfo::exists(file), c.copyRemains);
  if (c.copyRemains) {
    EXPECT_EQ(stateOf(kProtocol), c.after);
  }
  if (QByteArray(c.message).isEmpty()) {
    EXPECT_TRUE(infos_.isEmpty()) << infos_.join(QStringLiteral(" | ")).toStdString();
  } else {
    EXPECT_EQ(infos_, QStringList{QString::fromUtf8(c.message)});
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, SaveAfterChanges,
    ::testing::Values(
        SaveCase{"UnchangedServerMyVersion", false, true, std::nullopt, false, true, State::synced, true,
                 "Dokument wurde gespeichert."},
        // Unchanged since the download, but last changed by someone else: still asked.
        SaveCase{"OtherEditorLater", false, false, Choice::keepDraft, true, false, State::localNewer, true, ""},
        SaveCase{"OtherEditorDismissed", false, false, std::nullopt, true, false, State::localNewer, true, ""},
        SaveCase{"OtherEditorOverwrite", false, false, Choice::uploadLocal, true, true, State::synced, true,
                 "Dokument wurde gespeichert."},
        SaveCase{"ServerChangedByMeStillAsks", true, true, Choice::keepDraft, true, false, State::conflict, true, ""},
        SaveCase{"ServerChangedOverwrite", true, false, Choice::uploadLocal, true, true, State::synced, true,
                 "Dokument wurde gespeichert."},
        SaveCase{"ServerChangedUseServer", true, false, Choice::useServer, true, false, State::synced, false,
                 "Lokaler Entwurf wurde verworfen. Die Server-Version wird beim nächsten Öffnen geladen."}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.label); });

TEST_F(SyncScenarios, TheSaveDialogNamesTheLastEditor) {
  const QString file = openWorkingCopy(kProtocol);
  localEdit(file, "x");
  choices_->answers.push_back(Choice::keepDraft);
  run(actions_->saveEditedDocument(serverDocument(kProtocol), file, false));
  EXPECT_EQ(choices_->lastEditor, QStringLiteral("Beat Keller"));
}

TEST_F(SyncScenarios, AServerRenameNeverDropsALocallyEditedCopy) {
  const QString file = openWorkingCopy(kProtocol);
  localEdit(file, "edited under the old name");
  serverRename(kProtocol, QStringLiteral("Protokoll Januar (final)"));

  // The copy under the old name is still the working copy: changed on both sides.
  EXPECT_EQ(stateOf(kProtocol), State::conflict);
  choices_->answers.push_back(Choice::keepDraft);
  run(actions_->openDocument(serverDocument(kProtocol)));
  ASSERT_EQ(opener_->opened.size(), 2);
  EXPECT_EQ(opener_->opened.back(), file);
  EXPECT_EQ(readFile(file), QByteArray("edited under the old name"));

  // Its next save keeps the server's name.
  choices_->answers.push_back(Choice::uploadLocal);
  run(actions_->saveEditedDocument(serverDocument(kProtocol), file, false));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("edited under the old name"));
  const auto tickets = uploadTickets();
  ASSERT_FALSE(tickets.empty());
  document::ProtoDocument sent;
  ASSERT_TRUE(tickets.back().data().UnpackTo(&sent));
  EXPECT_EQ(sent.name(), "Protokoll Januar (final)");
  EXPECT_EQ(sent.ending(), "docx");
}

TEST_F(SyncScenarios, AnUnchangedCopyFollowsAServerRename) {
  const QString file = openWorkingCopy(kProtocol);
  serverRename(kProtocol, QStringLiteral("Protokoll Feb"));
  run(actions_->openDocument(serverDocument(kProtocol)));
  EXPECT_TRUE(opener_->opened.back().endsWith(QStringLiteral("/doc_100/Protokoll Feb.docx")));
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(SyncScenarios, ADeletedServerDocumentKeepsTheCopyAndShowsIt) {
  const QString file = openWorkingCopy(kProtocol);
  localEdit(file, "unsaved work");
  const DocumentModel document = serverDocument(kProtocol);
  ASSERT_TRUE(backend().store().remove(kTenant, QStringLiteral("documents"), kProtocol));

  opener_->opened.clear();
  run(actions_->openDocument(document));
  EXPECT_TRUE(opener_->opened.isEmpty());
  // A document that cannot be opened is a failure: an error, not a mere information.
  ASSERT_FALSE(errors_.isEmpty());
  EXPECT_EQ(errors_.back(), QStringLiteral("Dokument konnte nicht geöffnet werden."));
  EXPECT_FALSE(infos_.contains(QStringLiteral("Dokument konnte nicht geöffnet werden.")));
  EXPECT_EQ(readFile(file), QByteArray("unsaved work"));

  const auto status = run(DocumentSyncStatusBuilder::build(manager_, repository_, kTenant));
  ASSERT_EQ(status.items.size(), 1u);
  EXPECT_EQ(status.items[0].document, std::nullopt);
  EXPECT_EQ(status.items[0].state, State::localNewer);
  EXPECT_EQ(status.localNewerCount, 1);
}

// An editor's scratch file next to the copy, newer than it, while the server renamed the document:
// the copy under its old name stays the working copy.
void writeNewerScratchFile(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  ASSERT_TRUE(
      out.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
}

TEST_F(SyncScenarios, ForcedSyncUploadsTheWorkingCopyNotAnEditorsTemporaryFile) {
  const QString file = openWorkingCopy(kProtocol);
  localEdit(file, "the real document");
  serverRename(kProtocol, QStringLiteral("Protokoll Feb"));
  const QString temp = QFileInfo(file).absolutePath() + QStringLiteral("/~WRL0001.tmp");
  writeNewerScratchFile(temp, "half-written temporary bytes");

  auto status = run(DocumentSyncStatusBuilder::build(manager_, repository_, kTenant));
  ASSERT_EQ(status.items.size(), 1u);
  EXPECT_EQ(status.items[0].localFile, file);
  EXPECT_EQ(status.items[0].state, State::conflict);  // edited here, renamed there
  EXPECT_EQ(run(actions_->resolveConflict(status.items[0], Choice::uploadLocal)), DocumentSyncResult::synced);

  EXPECT_EQ(serverBytes(kProtocol), QByteArray("the real document"));
  document::ProtoDocument sent;
  ASSERT_TRUE(uploadTickets().back().data().UnpackTo(&sent));
  EXPECT_EQ(sent.name(), "Protokoll Feb");
  EXPECT_EQ(sent.ending(), "docx");
  EXPECT_EQ(manager_->readMetadata(serverDocument(kProtocol))->localSyncedHash, FileHash::sha256("the real document"));
  EXPECT_EQ(stateOf(kProtocol), State::synced);
}

// Opening after a server rename, with an unchanged copy under the old name and an editor's
// scratch file beside it: no conflict, the server's version under the new name is opened.
class ScratchFileAfterRename : public SyncScenarioFixture,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(ScratchFileAfterRename, IsNeverTheWorkingCopy) {
  const QString file = openWorkingCopy(kProtocol);
  const QString folder = QFileInfo(file).absolutePath();
  serverEdit(kProtocol, "renamed version");
  serverRename(kProtocol, QStringLiteral("Protokoll Feb"));
  writeNewerScratchFile(folder + QLatin1Char('/') + QString::fromUtf8(GetParam()), "scratch");

  const DocumentModel document = serverDocument(kProtocol);
  EXPECT_EQ(manager_->getIfExists(document), file);
  EXPECT_EQ(stateOf(kProtocol), State::serverNewer);
  const auto items = manager_->findLocalSyncItems(kTenant);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].localFile, file);
  EXPECT_EQ(items[0].state, State::synced);

  opener_->opened.clear();
  run(actions_->openDocument(document));
  EXPECT_TRUE(choices_->asked.isEmpty()) << choices_->asked.join(QLatin1Char(',')).toStdString();
  ASSERT_EQ(opener_->opened.size(), 1);
  EXPECT_EQ(opener_->opened.back(), folder + QStringLiteral("/Protokoll Feb.docx"));
  EXPECT_EQ(readFile(opener_->opened.back()), QByteArray("renamed version"));
}

INSTANTIATE_TEST_SUITE_P(Editors, ScratchFileAfterRename,
                         ::testing::Values("~WRL0001.tmp", "~$otokoll Januar.docx",
                                           ".~lock.Protokoll Januar.docx#", "lu4711abcd.tmp",
                                           "Protokoll Januar.docx~", "PPT12A.TMP"),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(SyncScenarios, OverviewResolutions) {
  const QString file = openWorkingCopy(kProtocol);
  localEdit(file, "mine");
  serverEdit(kProtocol, "theirs");
  auto item = run(DocumentSyncStatusBuilder::build(manager_, repository_, kTenant)).items.at(0);
  EXPECT_EQ(item.state, State::conflict);

  EXPECT_EQ(run(actions_->resolveConflict(item, Choice::cancel)), DocumentSyncResult::conflict);
  EXPECT_EQ(run(actions_->resolveConflict(item, Choice::keepDraft)), DocumentSyncResult::keptLocal);
  EXPECT_EQ(readFile(file), QByteArray("mine"));
  EXPECT_EQ(run(actions_->resolveConflict(item, Choice::useServer)), DocumentSyncResult::synced);
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("theirs"));
  // The next open downloads the server's version.
  EXPECT_EQ(readFile(openWorkingCopy(kProtocol)), QByteArray("theirs"));
}

TEST_F(SyncScenarios, FinishingWorkRemovesEveryCopyOfTheDocument) {
  const QString file = openWorkingCopy(kProtocol);
  EXPECT_TRUE(run(actions_->finishLocalDocumentWork(kProtocol, kTenant)));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
  EXPECT_FALSE(watches_->isWatching(kProtocol));
  EXPECT_TRUE(run(DocumentSyncStatusBuilder::build(manager_, repository_, kTenant)).items.empty());
}

TEST_F(SyncScenarios, ShowingTheFolderNeedsALocalCopy) {
  run(actions_->openLocalDocumentLocation(serverDocument(kProtocol)));
  EXPECT_EQ(infos_.back(), QStringLiteral("Keine lokale Datei vorhanden."));
  const QString file = openWorkingCopy(kProtocol);
  run(actions_->openLocalDocumentLocation(serverDocument(kProtocol)));
  EXPECT_EQ(revealed_, QStringList{QFileInfo(file).absolutePath()});
}

TEST_F(SyncScenarios, OneDamagedMetadataFileDoesNotFailTheOverview) {
  const QString damaged = openWorkingCopy(kProtocol);
  const QString healthy = openWorkingCopy(101);
  ASSERT_FALSE(healthy.isEmpty());
  localEdit(QFileInfo(damaged).absolutePath() + QStringLiteral("/metadata.json"), "{ not json");

  const auto status = run(DocumentSyncStatusBuilder::build(manager_, repository_, kTenant));
  ASSERT_EQ(status.items.size(), 2u);
  for (const auto& item : status.items) {
    if (item.documentId == kProtocol) {
      EXPECT_TRUE(item.metadataUnreadable);
      EXPECT_EQ(item.metadata, std::nullopt);
      EXPECT_EQ(item.state, State::localNewer);  // never replaced without the user
    } else {
      EXPECT_EQ(item.state, State::synced);
    }
  }
  // Opening keeps the copy rather than downloading over it.
  localEdit(damaged, "work");
  run(actions_->openDocument(serverDocument(kProtocol)));
  EXPECT_EQ(readFile(damaged), QByteArray("work"));
}

TEST_F(SyncScenarios, AFailedUploadLeavesCopyAndMetadataAndLogsNoBytesOrAddresses) {
  const QString file = openWorkingCopy(kProtocol);
  const auto before = manager_->readMetadata(serverDocument(kProtocol));
  localEdit(file, "SECRET-BYTES-OF-THE-DOCUMENT");
  backend().faults().setActionFault(communicator::DOC_QUERY_UPLOAD_TICKET,
                                    {.errorCode = communicator::SYSTEM_INTERNAL_ERROR, .errorMessage = "kaputt"});
  choices_->answers.push_back(Choice::uploadLocal);
  run(actions_->saveEditedDocument(serverDocument(kProtocol), file, false));

  EXPECT_EQ(manager_->readMetadata(serverDocument(kProtocol)), before);
  EXPECT_EQ(readFile(file), QByteArray("SECRET-BYTES-OF-THE-DOCUMENT"));
  EXPECT_EQ(stateOf(kProtocol), State::localNewer);
  EXPECT_EQ(infos_.back(), QStringLiteral("Dokument konnte nicht gespeichert werden."));
  for (const auto& entry : logs_) {
    const QString all = entry.message + entry.error.value_or(QString()) +
                        QVariant(entry.data.value_or(QVariantMap())).toString() +
                        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(entry.data.value_or(QVariantMap())))
                                              .toJson(QJsonDocument::Compact));
    EXPECT_FALSE(all.contains(QStringLiteral("SECRET-BYTES"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QString::fromLatin1(fake::FileStore::kPathPrefix))) << all.toStdString();
  }
}

// The editor saves again while an upload is under way. Saved by replacing the file, the upload
// goes on with the file it opened and records that version's hash. Saved in place, the upload
// stops: the server never gets a mix of two versions. Either way the second save is still a local
// change for the next upload.
struct SaveDuringUploadCase {
  const char* label;
  bool replacesFile;
  bool uploads;
};

class SaveDuringUpload : public SyncScenarioFixture, public ::testing::WithParamInterface<SaveDuringUploadCase> {};

TEST_P(SaveDuringUpload, TheServerGetsOneWholeVersionOrNothing) {
  const SaveDuringUploadCase& c = GetParam();
  const QString file = openWorkingCopy(kProtocol);
  const DocumentModel document = serverDocument(kProtocol);
  const auto serverBefore = serverBytes(kProtocol);
  const auto hashBefore = manager_->readMetadata(document)->localSyncedHash;
  localEdit(file, "version A");
  // The upload opens the file and starts (tasks run eagerly up to their first wait); the editor
  // saves before the body is sent.
  DocumentSyncService service(manager_);
  auto task = service.upload(document, file, repository_);
  const QByteArray second = "version B, saved during the upload";
  if (c.replacesFile) {
    const QString saved = file + QStringLiteral(".saving");
    localEdit(saved, second);
    ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(file).constData()), 0);
  } else {
    localEdit(file, second);
  }
  const auto uploaded = run(std::move(task));
  EXPECT_EQ(uploaded.isSuccess(), c.uploads);

  if (c.uploads) {
    EXPECT_EQ(serverBytes(kProtocol), QByteArray("version A"));
    EXPECT_EQ(manager_->readMetadata(document)->localSyncedHash, FileHash::sha256("version A"));
  } else {
    EXPECT_EQ(serverBytes(kProtocol), serverBefore);
    EXPECT_EQ(manager_->readMetadata(document)->localSyncedHash, hashBefore);
  }
  EXPECT_EQ(readFile(file), second);
  // The server has either version A or its old version; the copy holds B either way.
  EXPECT_EQ(stateOf(kProtocol), State::localNewer);
}

INSTANTIATE_TEST_SUITE_P(Editors, SaveDuringUpload,
                         ::testing::Values(SaveDuringUploadCase{"InPlace", false, false},
                                           SaveDuringUploadCase{"ByReplacingTheFile", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The editor saves while a newer server version downloads: the save is not overwritten, the user
// is asked as for any conflict. However the save is made: with other bytes, with bytes of the same
// size and the old modification time put back, or as a new file of that size and time put in the
// copy's place (as editors save).
struct SaveDuringDownloadCase {
  const char* label;
  bool sameSizeAndTime;
  bool replacingTheFile;
};

class SaveDuringDownload : public SyncScenarioFixture,
                           public ::testing::WithParamInterface<SaveDuringDownloadCase> {};

TEST_P(SaveDuringDownload, IsAConflict) {
  const SaveDuringDownloadCase& c = GetParam();
  const QString file = openWorkingCopy(kProtocol);
  const QByteArray original = readFile(file);
  const QDateTime modified = QFileInfo(file).lastModified();
  serverEdit(kProtocol, "server edit");
  ASSERT_EQ(stateOf(kProtocol), State::serverNewer);
  backend().faults().setActionFault(communicator::DOC_QUERY_DOWNLOAD_TICKET, {.hang = true, .times = 1});
  choices_->answers.push_back(Choice::keepDraft);
  opener_->opened.clear();

  auto opening = actions_->openDocument(serverDocument(kProtocol));
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));
  QByteArray saved = "saved while downloading";
  if (c.sameSizeAndTime) {
    saved = original;
    for (char& byte : saved) byte = static_cast<char>(byte ^ 0x5a);
  }
  const QString written = c.replacingTheFile ? file + QStringLiteral(".saving") : file;
  localEdit(written, saved);
  if (c.sameSizeAndTime) {
    QFile out(written);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  if (c.replacingTheFile) {
    ASSERT_EQ(std::rename(QFile::encodeName(written), QFile::encodeName(file)), 0);
  }
  ASSERT_EQ(QFileInfo(file).size() == original.size(), c.sameSizeAndTime);
  backend().faults().releaseHangs();
  run(std::move(opening));

  EXPECT_EQ(choices_->asked, QStringList{QStringLiteral("open")});
  EXPECT_EQ(readFile(file), saved);
  EXPECT_EQ(opener_->opened, QStringList{file});
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("server edit"));
  EXPECT_EQ(stateOf(kProtocol), State::conflict);
}

INSTANTIATE_TEST_SUITE_P(Editors, SaveDuringDownload,
                         ::testing::Values(SaveDuringDownloadCase{"OtherBytes", false, false},
                                           SaveDuringDownloadCase{"SameSizeAndTimeInPlace", true, false},
                                           SaveDuringDownloadCase{"SameSizeAndTimeByReplacingTheFile", true,
                                                                  true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Two uploads of one document at once: the first waits at the server, the editor saves a newer
// version, a second upload starts. The server ends with the newer version, and so does the copy's
// record of what it holds.
TEST_F(SyncScenarios, UploadsOfOneDocumentRunOneAtATimeTheNewestLast) {
  const QString file = openWorkingCopy(kProtocol);
  const DocumentModel document = serverDocument(kProtocol);
  localEdit(file, "older version");
  backend().faults().setActionFault(communicator::DOC_QUERY_UPLOAD_TICKET, {.hang = true, .times = 1});
  DocumentSyncService service(manager_);
  auto first = service.upload(document, file, repository_);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));

  // Saved by replacing the file, so the first upload goes on with the bytes it opened.
  const QString saved = file + QStringLiteral(".saving");
  localEdit(saved, "newer version");
  ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(file).constData()), 0);
  bool secondEnded = false;
  // (A coroutine keeps its parameters, never a lambda's captures.)
  auto uploadNoting = [](DocumentSyncService& by, DocumentModel what, QString from,
                         std::shared_ptr<DocumentRepository> to,
                         bool& ended) -> QCoro::Task<RepoResult<DocumentModel>> {
    auto result = co_await by.upload(std::move(what), std::move(from), std::move(to));
    ended = true;
    co_return result;
  };
  auto second = uploadNoting(service, document, file, repository_, secondEnded);
  // The second upload either waits its turn or (were they not serialised) overtakes the first.
  ASSERT_TRUE(pumpUntil([&] {
    return secondEnded || std::any_of(logs_.begin(), logs_.end(), [](const DebugLogEntry& e) {
             return e.message == QStringLiteral("Upload waits for the earlier upload of the document");
           });
  }));
  backend().faults().releaseHangs();

  EXPECT_TRUE(run(std::move(first)).isSuccess());
  EXPECT_TRUE(run(std::move(second)).isSuccess());
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("newer version"));
  EXPECT_EQ(manager_->readMetadata(document)->localSyncedHash, FileHash::sha256("newer version"));
  EXPECT_EQ(stateOf(kProtocol), State::synced);
}

TEST_F(SyncScenarios, EditsInTheFirstSecondsAreNotUploadedThenASettledChangeIs) {
  const QString file = openWorkingCopy(kProtocol);
  serverEdit(kProtocol, "own", userId_);
  // Re-open so the copy is based on the user's own version.
  run(actions_->openDocument(serverDocument(kProtocol)));
  const auto uploadsBefore = uploadTickets().size();

  localEdit(file, "during opening");
  source_->changed(file);
  clock_.advance(2900);
  source_->changed(file);
  clock_.advance(2500);
  EXPECT_EQ(uploadTickets().size(), uploadsBefore);

  for (int i = 0; i < 3; ++i) {
    localEdit(file, "edit " + QByteArray::number(i));
    source_->changed(file);
    clock_.advance(1000);
  }
  EXPECT_EQ(uploadTickets().size(), uploadsBefore);
  clock_.advance(1000);
  ASSERT_TRUE(pumpUntil([&] { return serverBytes(kProtocol) == QByteArray("edit 2"); }, 20000));
  EXPECT_EQ(uploadTickets().size(), uploadsBefore + 1);
  EXPECT_TRUE(pumpUntil([&] { return infos_.contains(QStringLiteral("Dokument wurde gespeichert.")); }, 20000));
}

TEST_F(SyncScenarios, TestAndProductionCopiesNeverMix) {
  openWorkingCopy(kProtocol);
  LocalDocumentManager production(appData_.filePath(QStringLiteral("LocalDocuments")), false);
  EXPECT_EQ(manager_->findLocalSyncItems(kTenant).size(), 1u);
  EXPECT_TRUE(production.findLocalSyncItems(kTenant).empty());
  EXPECT_FALSE(production.getIfExists(serverDocument(kProtocol)));
}

}  // namespace
}  // namespace velmora::test
