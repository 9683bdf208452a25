/*
 * Builds the whole client stack against the fake backend: encrypted storage in dir_ holding the
 * backend's tokens for the test user, an auth repository, the gRPC gateway, a routed HTTP client,
 * the document repository and a local document manager rooted in appData_. A watch manager runs on
 * a scripted directory source and the fake clock, so tests send events with source_->changed and
 * move time with clock_.advance. Scripted choices and a recording opener are wired with them into
 * DocumentWorkingCopyActions, and every message, revealed folder, status change and debug log
 * entry is collected for the tests to check. Helpers change the backend's records and file
 * contents directly, edit local files and count the backend calls that were made.
 */
#pragma once
// A tenant's working copies against the fake backend over real gRPC and HTTP: both sides can be
// changed (the local file by "the editor", the server's version by "another user"), then the sync
// runs and each test checks the state, the files on both sides and what the user was asked.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "core/auth/data/auth_repository.h"
#include "core/generated/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/rest/routed_http_client.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/document_sync_choices.h"
#include "modules/documents/sync/document_sync_status.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "modules/documents/sync/file_hash.h"
#include "modules/documents/sync/local_document_manager.h"
#include "platform/time/clock.h"
#include "support/fake_backend_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/file_store.h"

namespace velmora::test {

// Answers the questions of the working copies from a script and remembers them.
class ScriptedSyncChoices final : public DocumentSyncChoices {
 public:
  // Records "open", then takes the next scripted answer. An empty script answers nullopt, as if
  // the dialog were dismissed.
  QCoro::Task<std::optional<DocumentConflictChoice>> chooseWhenOpening(DocumentModel) override {
    asked.push_back(QStringLiteral("open"));
    co_return next();
  }
  // Also keeps the editor name offered to the dialog, for TheSaveDialogNamesTheLastEditor.
  QCoro::Task<std::optional<DocumentConflictChoice>> chooseWhenSaving(DocumentModel,
                                                                      std::optional<QString> editor) override {
    asked.push_back(QStringLiteral("save"));
    lastEditor = editor;
    co_return next();
  }
  // Both confirmations give confirmAnswer, true unless a test changes it.
  QCoro::Task<bool> confirmSync(DocumentSyncItem, DocumentConflictChoice) override {
    asked.push_back(QStringLiteral("confirm"));
    co_return confirmAnswer;
  }
  QCoro::Task<bool> confirmFinishWork(DocumentSyncItem) override {
    asked.push_back(QStringLiteral("finish"));
    co_return confirmAnswer;
  }
  QCoro::Task<void> showSyncFailed(QString name) override {
    asked.push_back(QStringLiteral("failed:") + name);
    co_return;
  }

  // Answers are used first in, first out.
  std::optional<DocumentConflictChoice> next() {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }

  // Optionals, so a script can put a dismissal (nullopt) between real answers.
  std::deque<std::optional<DocumentConflictChoice>> answers;
  bool confirmAnswer = true;
  // Every question in the order asked.
  QStringList asked;
  std::optional<QString> lastEditor;
};

// A file opener that opens nothing and says so.
class SyncRecordingOpener final : public WorkingCopyOpener {
 public:
  // Records the path and answers with `answer` and an empty message, without opening anything.
  QCoro::Task<Result> open(QString file) override {
    opened.push_back(file);
    co_return Result{answer, QString()};
  }
  QStringList opened;
  ResultType answer = ResultType::done;
};

class SyncScenarioFixture : public FakeBackendFixture {
 protected:
  static constexpr int kTenant = 101;
  static constexpr int64_t kProtocol = 100;  // "Protokoll Januar.docx", last changed by another user

  // The base SetUp runs first because the auth URL, gRPC port, tokens and user come from the
  // running backend. The tokens are saved before any client is made.
  void SetUp() override {
    FakeBackendFixture::SetUp();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(appData_.isValid());
    store_ = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir_.path());
    auth_ = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{authBaseUrl(), QStringLiteral("1.0.0"), QStringLiteral("Velmora DEV"),
                             QStringLiteral("dev"), kAuthRequestTimeoutMs},
        store_);
    const GrpcEndpoint endpoint{"127.0.0.1", grpcPort(), true, "dev"};
    run(auth_->saveTokens(QString::fromLatin1(backend().refreshTokenFor(QStringLiteral("anna.muster"))),
                          QString::fromLatin1(backend().accessTokenFor(QStringLiteral("anna.muster")))));
    // The backend's id for the user, returned by currentUserId. Server edits made with this id
    // count as the user's own.
    userId_ = backend().user(QStringLiteral("anna.muster"))->id;
    gateway_ = std::make_shared<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth_, endpoint),
                                                    std::make_shared<GrpcDataClient>(auth_, endpoint), nullptr);
    http_ = std::make_shared<RoutedHttpClient>(std::make_unique<QNetworkAccessManager>(), QStringLiteral("1"),
                                               QStringLiteral("dev"));
    repository_ = std::make_shared<DocumentRepository>(gateway_, http_,
                                                       DocumentTransferConfig{restBaseUrl(), QStringLiteral("dev")});
    // Built with true; a manager on the same root built with false finds none of these copies, as
    // TestAndProductionCopiesNeverMix checks.
    manager_ = std::make_shared<LocalDocumentManager>(appData_.filePath(QStringLiteral("LocalDocuments")), true);
    source_ = std::make_shared<ScriptedSource>();
    watches_ = std::make_shared<LocalDocumentWatchManager>(source_, &clock_);
    choices_ = std::make_shared<ScriptedSyncChoices>();
    opener_ = std::make_shared<SyncRecordingOpener>();
    // Messages go to infos_ and errors_, with shown and progress left empty. The texts are the
    // German ones, which is why tests expect German strings.
    actions_ = DocumentWorkingCopyActions::create(
        {.repository = repository_,
         .manager = manager_,
         .watches = watches_,
         .choices = choices_,
         .opener = opener_,
         .messages =
             [this] {
               return DocumentSyncMessages{.info = [this](const QString& t) { infos_ << t; },
                                           .error = [this](const QString& t) { errors_ << t; },
                                           .shown = {},
                                           .progress = {}};
             },
         .currentUserId = [this] { return std::optional<int64_t>(userId_); },
         .texts = []() -> const AppLocalizations& {
           return lookupAppLocalizations(QLocale(QStringLiteral("de")));
         },
         .revealFolder = [this](QString path) -> QCoro::Task<bool> {
           revealed_ << path;
           co_return true;
         },
         .onStatusChanged = [this](int64_t) { ++statusChanges_; },
         .onDocumentSaved = {}});
    // Keyed by the fixture so TearDown can remove exactly this sink. The entries let tests search
    // the logs for content and for specific messages.
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { logs_.push_back(e); });
  }

  // The sink is detached first, then the actions, watches, repository, HTTP client and gateway are
  // released before the base TearDown stops the backend.
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    actions_.reset();
    watches_.reset();
    repository_.reset();
    http_.reset();
    gateway_.reset();
    FakeBackendFixture::TearDown();
  }

  // Directory events when the test says so.
  class ScriptedSource final : public DirectoryWatchSource {
   public:
    struct Live final : DirectoryWatch {
      ScriptedSource* owner;
      explicit Live(ScriptedSource* o) : owner(o) {}
      ~Live() override { owner->handlers = {}; }
    };
    bool isSupported() const override { return true; }
    std::unique_ptr<DirectoryWatch> watch(const QString&, const QString&, Handlers h) override {
      handlers = std::move(h);
      return std::make_unique<Live>(this);
    }
    // No-op when no watch is active.
    void changed(const QString& path) {
      if (handlers.onEvent) handlers.onEvent(path);
    }
    Handlers handlers;
  };

  // Fetches the current server record over gRPC. A failed query is reported and gives a default
  // model, and tenant id 0 is filled with kTenant so working-copy paths use the test tenant.
  DocumentModel serverDocument(int64_t id) {
    auto result = run(repository_->queryDocumentById(kTenant, id));
    EXPECT_TRUE(result.isSuccess() && result.data()) << result.message().value_or(QString()).toStdString();
    DocumentModel document = result.data().value_or(DocumentModel{});
    if (document.documentTenantId == 0) document.documentTenantId = kTenant;
    return document;
  }

  // "Another user" changes the server's version.
  void serverEdit(int64_t id, const QByteArray& bytes, int64_t byUser = 2) {
    // Dates are millisecond counts stored as strings. The new date is the later of changed and
    // created plus 60000, for example changed "1000" and created "5000" give "65000", so the
    // server version is always newer than what the copy recorded.
    auto record = *backend().store().find(kTenant, QStringLiteral("documents"), id);
    const qint64 changed = std::max<qint64>(record.value("changedDate").toString().toLongLong(),
                                            record.value("createdDate").toString().toLongLong()) + 60000;
    record.insert("changedDate", QString::number(changed));
    // byUser defaults to 2, another user; passing userId_ makes the change the user's own. The
    // fixed name is what the save dialog reports as last editor.
    record.insert("changedUserId", static_cast<qint64>(byUser));
    record.insert("changedUserName", QStringLiteral("Beat Keller"));
    backend().store().upsert(kTenant, QStringLiteral("documents"), record);
    backend().files().setContent(id, bytes);
  }
  void serverRename(int64_t id, const QString& name) {
    // Only the name and the date change; content and last editor stay, and the date is moved on so
    // the record reads as changed.
    auto record = *backend().store().find(kTenant, QStringLiteral("documents"), id);
    record.insert("name", name);
    record.insert("changedDate", QString::number(record.value("changedDate").toString().toLongLong() + 60000));
    backend().store().upsert(kTenant, QStringLiteral("documents"), record);
  }
  // nullopt when the file store holds nothing for the id.
  std::optional<QByteArray> serverBytes(int64_t id) { return backend().files().content(id); }

  // "The editor" writes the local copy.
  static void localEdit(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    // ASSERT inside a helper ends only the helper, not the calling test.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  static QByteArray readFile(const QString& file) {
    QFile in(file);
    // A missing or unreadable file reads as empty bytes.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // Opens the document as the document list does and returns the working copy's file.
  QString openWorkingCopy(int64_t id) {
    // Runs the open to completion. The last path handed to the opener is the working copy, or
    // empty when nothing was opened.
    run(actions_->openDocument(serverDocument(id)));
    return opener_->opened.isEmpty() ? QString() : opener_->opened.back();
  }

  DocumentSyncState stateOf(int64_t id) {
    // Uses the server's current record and changed time, so server edits made since the open are
    // taken into account.
    const DocumentModel document = serverDocument(id);
    return manager_->getSyncInfo(document, LocalDocumentManager::serverChangedAt(document)).state;
  }

  // The upload tickets asked for (action 101), oldest first.
  std::vector<communicator::ProtoQuery> uploadTickets() {
    auto calls = backend().calls();
    // Sorting by sequence lets tests take back() as the latest ticket.
    std::sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    std::vector<communicator::ProtoQuery> out;
    for (const auto& call : calls) {
      if (call.query && call.query->action() == communicator::DOC_QUERY_UPLOAD_TICKET) out.push_back(*call.query);
    }
    return out;
  }
  int downloadTicketCount() {
    // Counts over all recorded calls, so tests compare the count before and after an action.
    int n = 0;
    for (const auto& call : backend().calls()) {
      if (call.query && call.query->action() == communicator::DOC_QUERY_DOWNLOAD_TICKET) ++n;
    }
    return n;
  }

  QTemporaryDir dir_;
  QTemporaryDir appData_;
  std::shared_ptr<SecureStorageDesktop> store_;
  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<GrpcGatewayService> gateway_;
  std::shared_ptr<RoutedHttpClient> http_;
  std::shared_ptr<DocumentRepository> repository_;
  std::shared_ptr<LocalDocumentManager> manager_;
  // Declared before source_ and watches_, so it outlives the watch manager that uses it.
  platform::FakeClock clock_;
  std::shared_ptr<ScriptedSource> source_;
  std::shared_ptr<LocalDocumentWatchManager> watches_;
  std::shared_ptr<ScriptedSyncChoices> choices_;
  std::shared_ptr<SyncRecordingOpener> opener_;
  std::shared_ptr<DocumentWorkingCopyActions> actions_;
  int64_t userId_ = 0;
  QStringList infos_;
  QStringList errors_;
  QStringList revealed_;
  // Number of onStatusChanged calls.
  int statusChanges_ = 0;
  std::vector<DebugLogEntry> logs_;
};

}  // namespace velmora::test
