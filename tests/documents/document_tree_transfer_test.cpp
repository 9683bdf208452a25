#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Import of dropped trees and export of folder trees against the fake backend over loopback: the
// progress message and its summary, system files and links passed over, one failing file that
// does not stop the run, and an export that never writes outside the chosen directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

#include "core/shell/app_message/app_message_provider.h"
#include "document.pb.h"
#include "documents_test_fixture.h"
#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/presentation/transfer/document_tree_transfer.h"
#include "modules/documents/services/document_file_system_export_service.h"
#include "modules/documents/services/document_file_system_import_service.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

void symlink(const QString& target, const QString& link) {
  ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// Every entry below `root`, relative to it, links listed as links (never followed).
std::set<QString> entriesBelow(const QString& root) {
  std::set<QString> out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out.insert(QDir(root).relativeFilePath(it.next()));
  return out;
}

class TreeTransferTest : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    ASSERT_TRUE(disk_.isValid());
    signIn();
    ASSERT_TRUE(settledSession().hasValue());
    for (const auto& doc : records(QStringLiteral("documents"))) demoDocuments_.insert(doc.value("id").toInteger());
    subscription_ = scope().listen(appMessageBusProvider,
                                   [this](const QList<AppMessage>*, const QList<AppMessage>& messages) {
                                     for (const AppMessage& m : messages)
                                       if (m.progress && m.progress->detail) progress_.push_back(*m.progress);
                                   });
  }
  void TearDown() override {
    subscription_.close();
    DocumentsFixture::TearDown();
  }

  QString disk(const QString& relative) const { return disk_.path() + QLatin1Char('/') + relative; }
  const QList<AppMessage>& messages() { return scope().notifier(appMessageBusProvider).messages(); }

  // Uploads of a document of this name are refused by the backend.
  void refuseUploadsNamed(const std::string& name) {
    auto upload = *backend().registry().queryHandler(communicator::DOC_QUERY_UPLOAD_TICKET);
    backend().registry().onQuery(
        communicator::DOC_QUERY_UPLOAD_TICKET,
        [upload, name](const fake::RequestContext& c, const communicator::ProtoQuery& r) {
          document::ProtoDocument wanted;
          if (proto::tryUnpackInto(r.data(), &wanted) && wanted.name() == name)
            return std::vector<communicator::ProtoQuery>{
                fake::reply::error(r, communicator::SYSTEM_INTERNAL_ERROR, "Speicher voll.")};
          return upload(c, r);
        });
  }

  std::vector<QJsonObject> records(const QString& collection) {
    std::vector<QJsonObject> out;
    for (const auto& value : backend().store().records(101, collection)) out.push_back(value.toObject());
    return out;
  }
  // The documents the transfer stored: those the demo did not hold, in the backend's order.
  std::vector<QJsonObject> newDocuments() {
    std::vector<QJsonObject> out;
    for (const auto& doc : records(QStringLiteral("documents")))
      if (!demoDocuments_.contains(doc.value("id").toInteger())) out.push_back(doc);
    return out;
  }
  std::optional<QJsonObject> folderNamed(const QString& name) {
    for (const auto& folder : records(QStringLiteral("documentFolders")))
      if (folder.value("name").toString() == name) return folder;
    return std::nullopt;
  }

  int64_t addFolder(const QString& name, int64_t parentId) {
    DocumentFolder folder;
    folder.name = name;
    folder.tenantId = 101;
    folder.parentId = parentId;
    folder.right = 2;
    const auto added = run(repository().addFolder(101, folder));
    EXPECT_TRUE(added.isSuccess() && added.data()) << name.toStdString();
    return added.data() ? added.data()->id : 0;
  }
  void addDocument(int64_t folderId, const QString& name, const QString& ending, const QByteArray& bytes) {
    const auto stored = run(repository().uploadFile(101, bytes, folderId, name, ending));
    EXPECT_TRUE(stored.isSuccess()) << name.toStdString();
  }

  QTemporaryDir disk_;
  std::set<int64_t> demoDocuments_;
  std::vector<AppMessageProgress> progress_;
  platform::ProviderSubscription subscription_;
};

TEST_F(TreeTransferTest, ImportOfATreeSkipsSystemFilesAndLinksAndCountsTheOneFailure) {
  writeFile(disk("drop/Notiz.txt"), "alpha");
  writeFile(disk("drop/Baum/Bericht.txt"), "bravo");
  writeFile(disk("drop/Baum/.DS_Store"), "x");
  writeFile(disk("drop/Baum/Thumbs.db"), "x");
  writeFile(disk("drop/Baum/._Bericht.txt"), "x");
  writeFile(disk("drop/Baum/kaputt.txt"), "broken");
  writeFile(disk("drop/Baum/Unter/Liste.csv"), "charlie");
  writeFile(disk("drop/Baum/Unter/Tief/Plan.md"), "delta");
  writeFile(disk("outside/geheim.txt"), "secret");
  symlink(disk("outside"), disk("drop/Baum/Verweis"));
  symlink(disk("outside/geheim.txt"), disk("drop/Baum/verweis.txt"));
  refuseUploadsNamed("kaputt");

  const auto drop = DocumentFileSystemDropData::fromUrls(
      {QUrl::fromLocalFile(disk("drop/Notiz.txt")), QUrl::fromLocalFile(disk("drop/Baum")),
       QUrl(QStringLiteral("https://example.org/remote.txt")),
       QUrl::fromLocalFile(disk("drop/missing.txt"))});
  EXPECT_EQ(drop.filePaths, QStringList{disk("drop/Notiz.txt")});
  EXPECT_EQ(drop.folderPaths, QStringList{disk("drop/Baum")});
  // System files count towards the total; links are neither counted nor followed.
  EXPECT_EQ(drop.analyze(), (DocumentFileSystemDropSummary{8, 3}));

  run(DocumentTreeTransfer::importDrop(scope(), drop, 101, 2));

  ASSERT_FALSE(messages().isEmpty());
  const AppMessage& summary = messages().back();
  EXPECT_EQ(summary.type, AppMessageType::warning);
  EXPECT_EQ(summary.title, QStringLiteral("Import abgeschlossen mit Fehlern"));
  EXPECT_EQ(summary.message, QStringLiteral("4 Datei(en) importiert, 1 Fehler."));
  // The progress message counted up to the total, naming what was just processed.
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.front().detail, QStringLiteral("Notiz.txt"));
  EXPECT_EQ(progress_.front().current, 1);
  for (size_t i = 0; i < progress_.size(); ++i) {
    EXPECT_EQ(progress_[i].total, 8);
    if (i > 0) {
      EXPECT_GE(progress_[i].current, progress_[i - 1].current);
    }
  }
  EXPECT_GE(progress_.back().current, 7);

  // The tree below the target folder, as on disk.
  const auto baum = folderNamed(QStringLiteral("Baum"));
  const auto unter = folderNamed(QStringLiteral("Unter"));
  const auto tief = folderNamed(QStringLiteral("Tief"));
  ASSERT_TRUE(baum && unter && tief);
  EXPECT_EQ(baum->value("parentId").toInteger(), 2);
  EXPECT_EQ(unter->value("parentId").toInteger(), baum->value("id").toInteger());
  EXPECT_EQ(tief->value("parentId").toInteger(), unter->value("id").toInteger());
  EXPECT_FALSE(folderNamed(QStringLiteral("Verweis")));

  std::map<QString, std::pair<int64_t, QByteArray>> uploaded;
  for (const auto& doc : newDocuments()) {
    const auto bytes = backend().files().content(doc.value("id").toInteger());
    uploaded[doc.value("name").toString() + QLatin1Char('.') + doc.value("ending").toString()] = {
        doc.value("folderId").toInteger(), bytes.value_or(QByteArray())};
  }
  EXPECT_EQ(uploaded[QStringLiteral("Notiz.txt")], std::make_pair(int64_t(2), QByteArray("alpha")));
  EXPECT_EQ(uploaded[QStringLiteral("Bericht.txt")].second, QByteArray("bravo"));
  EXPECT_EQ(uploaded[QStringLiteral("Liste.csv")].first, unter->value("id").toInteger());
  EXPECT_EQ(uploaded[QStringLiteral("Plan.md")].first, tief->value("id").toInteger());
  for (const auto& [name, content] : uploaded) {
    EXPECT_NE(content.second, QByteArray("secret")) << name.toStdString() << " came through a link";
    EXPECT_FALSE(DocumentPathHelper::shouldSkipSystemFile(name)) << name.toStdString();
  }
}

// A refused file is recorded with the server's message, or with our own when the server gave none.
TEST_F(TreeTransferTest, ARefusedFileIsRecordedWithTheServersMessageOrOurOwn) {
  writeFile(disk("drop/a.pdf"), "%PDF a");
  writeFile(disk("drop/b.pdf"), "%PDF b");
  writeFile(disk("drop/c.pdf"), "%PDF c");
  auto upload = *backend().registry().queryHandler(communicator::DOC_QUERY_UPLOAD_TICKET);
  backend().registry().onQuery(
      communicator::DOC_QUERY_UPLOAD_TICKET,
      [upload](const fake::RequestContext& c, const communicator::ProtoQuery& r) {
        document::ProtoDocument wanted;
        proto::tryUnpackInto(r.data(), &wanted);
        if (wanted.name() == "a")
          return std::vector<communicator::ProtoQuery>{fake::reply::error(r, communicator::SYSTEM_INTERNAL_ERROR, "")};
        if (wanted.name() == "b")
          return std::vector<communicator::ProtoQuery>{fake::reply::error(r, communicator::SYSTEM_INTERNAL_ERROR, "  ")};
        if (wanted.name() == "c")
          return std::vector<communicator::ProtoQuery>{
              fake::reply::error(r, communicator::SYSTEM_INTERNAL_ERROR, "Speicher voll.")};
        return upload(c, r);
      });
  DocumentFileSystemImportService service(std::make_shared<DocumentRepository>(repository()));
  const auto drop =
      DocumentFileSystemDropData::fromPaths({disk("drop/a.pdf"), disk("drop/b.pdf"), disk("drop/c.pdf")});
  const DocumentFileSystemResult result = run(service.importDrop(drop, {}, 101, 2, 1));
  EXPECT_EQ(result.fileCount, 0);
  EXPECT_EQ(result.errors, (QStringList{QStringLiteral("a.pdf: Upload fehlgeschlagen"),
                                        QStringLiteral("b.pdf: Upload fehlgeschlagen"),
                                        QStringLiteral("c.pdf: Speicher voll.")}));
}

// What a run tells, written out for comparison.
QString describe(const DocumentFileSystemEvent& event) {
  switch (event.type) {
    case DocumentFileSystemEvent::Type::started:
      return QStringLiteral("started");
    case DocumentFileSystemEvent::Type::progress:
      return QStringLiteral("progress %1/%2 %3").arg(event.current).arg(event.total).arg(event.currentName);
    case DocumentFileSystemEvent::Type::fileProcessed:
      return QStringLiteral("file processed");
    case DocumentFileSystemEvent::Type::fileFailed:
      return QStringLiteral("file failed");
    case DocumentFileSystemEvent::Type::folderProcessed:
      return QStringLiteral("folder processed");
    case DocumentFileSystemEvent::Type::finished:
      return QStringLiteral("finished");
  }
  return {};
}

// Several files are sent at once, at most four; the tickets are asked for in the order of the
// files, so the new documents are listed in that order, and the listener and the result hear of
// every file in that order, as when the files went one by one. A file whose transfer has its
// answer leaves its place to the next while its stored document is loaded.
TEST_F(TreeTransferTest, UpToFourFilesGoAtOnceAndEverythingIsToldInTheOrderOfTheFiles) {
  QStringList dropped;
  for (const char* name : {"eins.txt", "zwei.txt", "drei.txt", "vier.txt", "fuenf.txt", "kaputt.txt", "sechs.txt"}) {
    writeFile(disk(QStringLiteral("drop/") + QLatin1String(name)), name);
    dropped << disk(QStringLiteral("drop/") + QLatin1String(name));
  }
  for (const char* name : {"a.txt", "b.txt", "kaputt.md", ".DS_Store", "c.txt", "d.txt", "e.txt"})
    writeFile(disk(QStringLiteral("drop/Ordner/") + QLatin1String(name)), name);
  writeFile(disk("drop/Ordner/Unter/f.txt"), "f");
  writeFile(disk("drop/Ordner/Unter/g.txt"), "g");
  dropped << disk("drop/Ordner");
  refuseUploadsNamed("kaputt");
  auto tickets = std::make_shared<std::atomic<int>>(0);
  // While set, the transfer of every ticket issued is held.
  auto holdTransfers = std::make_shared<std::atomic<bool>>(true);
  auto ticket = *backend().registry().queryHandler(communicator::DOC_QUERY_UPLOAD_TICKET);
  fake::FaultInjector* faults = &backend().faults();
  backend().registry().onQuery(
      communicator::DOC_QUERY_UPLOAD_TICKET,
      [ticket, tickets, holdTransfers, faults](const fake::RequestContext& c, const communicator::ProtoQuery& r) {
        ++*tickets;
        auto answer = ticket(c, r);
        document::ProtoTransferTicket issued;
        if (*holdTransfers && answer.size() == 1 && proto::tryUnpackInto(answer.front().data(), &issued))
          faults->setHttpFault(issued.endpoint(), fake::HttpFault{.hang = true, .times = 1});
        return answer;
      });

  // As the files went one by one: each file's outcome and progress, a folder before its entries
  // (as listed on disk).
  const DocumentFileSystemDropData drop = DocumentFileSystemDropData::fromPaths(dropped);
  const int total = drop.analyze().fileCount;
  QStringList expected{QStringLiteral("started")};
  QStringList expectedNames;
  QStringList expectedErrors;
  int processed = 0;
  const auto fileTold = [&](const QFileInfo& file) {
    const QString name = file.fileName();
    if (DocumentPathHelper::shouldSkipSystemFile(name)) {
    } else if (name.startsWith(QStringLiteral("kaputt"))) {
      expected << QStringLiteral("file failed");
      expectedErrors << name + QStringLiteral(": Speicher voll.");
    } else {
      expected << QStringLiteral("file processed");
      expectedNames << name;
    }
    expected << QStringLiteral("progress %1/%2 %3").arg(++processed).arg(total).arg(name);
  };
  std::function<void(const QString&)> folderTold = [&](const QString& path) {
    expected << QStringLiteral("folder processed") << QStringLiteral("progress %1/%2 %3").arg(processed).arg(total).arg(path);
    for (const QFileInfo& entry :
         QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort)) {
      if (entry.isDir())
        folderTold(entry.absoluteFilePath());
      else
        fileTold(entry);
    }
  };
  for (const QString& path : drop.filePaths) fileTold(QFileInfo(path));
  for (const QString& path : drop.folderPaths) folderTold(path);
  expected << QStringLiteral("finished");

  QStringList told;
  DocumentFileSystemImportService service(std::make_shared<DocumentRepository>(repository()));
  auto importing = service.importDrop(
      drop, [&](const DocumentFileSystemEvent& event) { told << describe(event); }, 101, 2, 1);

  // Four transfers under way at once, and no fifth ticket asked for while they are.
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 4; }));
  EXPECT_EQ(tickets->load(), 4);
  EXPECT_EQ(told, QStringList{QStringLiteral("started")});

  // The transfers answered and the loading of their documents held: the files after them go
  // meanwhile (all seven dropped files have their tickets, the two sent since wait for their
  // documents too, the refused one has no transfer), and nothing is told out of order.
  *holdTransfers = false;
  backend().faults().setActionFault(communicator::DOC_QUERY_DOCUMENT_BY_ID, fake::ActionFault{.hang = true});
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 6; }));
  EXPECT_EQ(tickets->load(), 7);
  EXPECT_EQ(told, QStringList{QStringLiteral("started")});

  backend().faults().clearActionFault(communicator::DOC_QUERY_DOCUMENT_BY_ID);
  backend().faults().releaseHangs();
  const DocumentFileSystemResult result = run(std::move(importing));

  EXPECT_EQ(told, expected);
  EXPECT_EQ(result.errors, expectedErrors);
  EXPECT_EQ(result.fileCount, static_cast<int>(expectedNames.size()));
  EXPECT_EQ(result.folderCount, 2);
  // The new documents, in the order the backend lists them: the order of the files.
  QStringList listed;
  for (const auto& doc : newDocuments())
    listed << doc.value("name").toString() + QLatin1Char('.') + doc.value("ending").toString();
  EXPECT_EQ(listed, expectedNames);
}

// Ticket requests the backend answered, counted on its threads; a waiter wakes at each answer.
class AnsweredTickets {
 public:
  int load() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  // Counts one answer; `before` gets the count before it.
  void add(const std::function<void(int before)>& before) {
    {
      std::lock_guard lock(mutex_);
      before(count_);
      ++count_;
    }
    answered_.notify_all();
  }
  // Returns once `count` answers are in: the wait ends on the answers, not on a clock (a test that
  // never sees them ends at the suite's time-out).
  void waitFor(int count) const {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return count_ >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
  int count_ = 0;
};

// The next ticket request leaves as soon as the one before has its answer, from the thread that
// received it: with the UI thread busy elsewhere (here: blocked), the tickets of the files under
// way are still asked for, one after the other. A ticket request that fails and is repeated (after
// a token refresh) keeps its place: the file after it waits for the repeat's answer.
TEST_F(TreeTransferTest, TicketRequestsFollowEachOtherWithoutTheUiThreadAndKeepTheFileOrder) {
  QStringList dropped;
  QStringList names;
  for (const char* name : {"erste.txt", "zweite.txt", "dritte.txt", "vierte.txt", "fuenfte.txt", "sechste.txt"}) {
    writeFile(disk(QStringLiteral("line/") + QLatin1String(name)), name);
    dropped << disk(QStringLiteral("line/") + QLatin1String(name));
    names << QLatin1String(name);
  }
  // The first four transfers are held, so nothing but the ticket requests moves while the UI
  // thread waits.
  auto tickets = std::make_shared<AnsweredTickets>();
  auto ticket = *backend().registry().queryHandler(communicator::DOC_QUERY_UPLOAD_TICKET);
  fake::FaultInjector* faults = &backend().faults();
  backend().registry().onQuery(
      communicator::DOC_QUERY_UPLOAD_TICKET,
      [ticket, tickets, faults](const fake::RequestContext& c, const communicator::ProtoQuery& r) {
        auto answer = ticket(c, r);
        tickets->add([&](int before) {
          document::ProtoTransferTicket issued;
          if (before < 4 && answer.size() == 1 && proto::tryUnpackInto(answer.front().data(), &issued))
            faults->setHttpFault(issued.endpoint(), fake::HttpFault{.hang = true, .times = 1});
        });
        return answer;
      });

  // The connection is up before the import starts.
  ASSERT_TRUE(run(repository().queryDocumentsByFolder(101, 2)).isSuccess());
  DocumentFileSystemImportService service(std::make_shared<DocumentRepository>(repository()));
  auto importing =
      service.importDrop(DocumentFileSystemDropData::fromPaths(dropped), {}, 101, 2, 1);
  // No event is processed here: the four files under way get their tickets all the same.
  tickets->waitFor(4);
  EXPECT_EQ(tickets->load(), 4);
  ASSERT_TRUE(pumpUntil([&] { return tickets->load() == 4 && backend().faults().hungCount() == 4; }));

  // The fifth file's ticket request is refused once as unauthenticated and repeated after the
  // token is renewed; the sixth asks only after that.
  backend().faults().setActionFault(communicator::DOC_QUERY_UPLOAD_TICKET,
                                    fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAUTHENTICATED,
                                                      .grpcMessage = "token expired",
                                                      .times = 1});
  backend().faults().releaseHangs();
  const DocumentFileSystemResult result = run(std::move(importing));
  EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(result.fileCount, 6);
  EXPECT_EQ(tickets->load(), 6);
  QStringList listed;
  for (const auto& doc : newDocuments())
    listed << doc.value("name").toString() + QLatin1Char('.') + doc.value("ending").toString();
  EXPECT_EQ(listed, names);
}

TEST_F(TreeTransferTest, ImportWithoutFailuresIsASuccessAndAnEmptyDropDoesNothing) {
  writeFile(disk("one.txt"), "1");
  writeFile(disk("two.txt"), "2");
  run(DocumentTreeTransfer::importDrop(scope(), DocumentFileSystemDropData{}, 101, 2));
  EXPECT_TRUE(messages().isEmpty());

  run(DocumentTreeTransfer::importDrop(
      scope(), DocumentFileSystemDropData::fromPaths({disk("one.txt"), disk("two.txt")}), 101, 2));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_EQ(messages().back().type, AppMessageType::success);
  EXPECT_EQ(messages().back().title, QStringLiteral("Import abgeschlossen"));
  EXPECT_EQ(messages().back().message, QStringLiteral("2 Datei(en) importiert."));
}

TEST_F(TreeTransferTest, ExportOfHostileNamesStaysInsideTheChosenDirectory) {
  // The tree on the server: names made to climb out, hold separators or control characters.
  const int64_t root = addFolder(QStringLiteral("Export: 2024/Q1"), 1);
  const int64_t dots = addFolder(QStringLiteral(".."), root);
  const int64_t dot = addFolder(QStringLiteral("."), root);
  const int64_t climb = addFolder(QStringLiteral("../../ausserhalb"), dots);
  const int64_t blank = addFolder(QStringLiteral("   "), root);
  const int64_t control = addFolder(QStringLiteral("Zeile\nneu\tTab"), root);
  const int64_t linked = addFolder(QStringLiteral("verlinkt"), root);
  addDocument(root, QStringLiteral("Bericht"), QStringLiteral("docx"), "report");
  addDocument(dots, QStringLiteral("../../../entkommen"), QStringLiteral("txt"), "escape 1");
  addDocument(dot, QStringLiteral(".."), QStringLiteral(""), "escape 2");
  addDocument(climb, QStringLiteral("tief"), QStringLiteral("/../x"), "escape 3");
  addDocument(blank, QStringLiteral("leer"), QStringLiteral("txt"), "blank");
  addDocument(control, QStringLiteral("a\\b:c"), QStringLiteral("txt"), "control");
  addDocument(linked, QStringLiteral("durch Link"), QStringLiteral("txt"), "through link");

  // The chosen directory already holds a report and a link pointing out of it.
  const QString target = disk("ziel");
  const QString rootDir = target + QStringLiteral("/Export_ 2024_Q1");
  writeFile(rootDir + QStringLiteral("/Bericht.docx"), "older report");
  QDir().mkpath(disk("outside"));
  symlink(disk("outside"), rootDir + QStringLiteral("/verlinkt"));

  run(DocumentTreeTransfer::exportFolder(scope(), 101, root,
                                         QStringLiteral("  ") + target + QStringLiteral(" ")));

  EXPECT_TRUE(entriesBelow(disk("outside")).empty()) << "something was written through the link";
  const std::set<QString> top = entriesBelow(disk_.path());
  for (const QString& entry : top) {
    EXPECT_TRUE(entry.startsWith(QLatin1String("ziel/")) || entry == QLatin1String("ziel") ||
                entry == QLatin1String("outside"))
        << entry.toStdString();
  }
  const std::set<QString> written = entriesBelow(rootDir);
  const std::set<QString> expected = {
      QStringLiteral("Bericht.docx"),
      QStringLiteral("Bericht (1).docx"),
      QStringLiteral("__"),
      QStringLiteral("__/.._.._.._entkommen.txt"),
      QStringLiteral("__/.._.._ausserhalb"),
      QStringLiteral("__/.._.._ausserhalb/tief._.._x"),
      QStringLiteral("_"),
      QStringLiteral("_/__"),
      QStringLiteral("Unbenannt"),
      QStringLiteral("Unbenannt/leer.txt"),
      QStringLiteral("Zeile_neu_Tab"),
      QStringLiteral("Zeile_neu_Tab/a_b_c.txt"),
      QStringLiteral("verlinkt"),
  };
  EXPECT_EQ(written, expected);
  QFile older(rootDir + QStringLiteral("/Bericht.docx"));
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("older report")) << "an existing file was overwritten";

  // Everything but the document behind the link arrived; that one is the run's single error.
  const AppMessage& summary = messages().back();
  EXPECT_EQ(summary.type, AppMessageType::warning);
  EXPECT_EQ(summary.title, QStringLiteral("Export abgeschlossen mit Fehlern"));
  EXPECT_EQ(summary.message, QStringLiteral("6 Datei(en) exportiert, 1 Fehler."));

  // A second export takes the next free name.
  run(DocumentTreeTransfer::exportFolder(scope(), 101, root, target));
  EXPECT_TRUE(QFileInfo::exists(rootDir + QStringLiteral("/Bericht (2).docx")));
  EXPECT_TRUE(entriesBelow(disk("outside")).empty());
}

TEST_F(TreeTransferTest, ExportFailuresAreWarningsOrErrorsNeverSuccess) {
  // A folder the tenant does not have.
  run(DocumentTreeTransfer::exportFolder(scope(), 101, 9999, disk("ziel")));
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_EQ(messages().back().type, AppMessageType::warning);
  EXPECT_EQ(messages().back().message, QStringLiteral("0 Datei(en) exportiert, 1 Fehler."));
  EXPECT_TRUE(entriesBelow(disk_.path()).empty());

  // Folders that cannot be loaded.
  fake::ActionFault fault;
  fault.errorItems = {{0, communicator::SYSTEM_INTERNAL_ERROR, "kaputt"}};
  backend().faults().setActionFault(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, fault);
  run(DocumentTreeTransfer::exportFolder(scope(), 101, 2, disk("ziel")));
  EXPECT_EQ(messages().back().type, AppMessageType::warning);
  EXPECT_EQ(messages().back().message, QStringLiteral("0 Datei(en) exportiert, 1 Fehler."));

  // A blank directory does nothing at all.
  const auto before = messages().size();
  run(DocumentTreeTransfer::exportFolder(scope(), 101, 2, QStringLiteral("   ")));
  EXPECT_EQ(messages().size(), before);
}

TEST(DocumentExportNames, SafeAndDocumentFileNames) {
  struct Case {
    const char* name;
    std::optional<QString> ending;
    int64_t id;
    const char* expected;
  };
  const Case cases[] = {
      {"Bericht.PDF", QStringLiteral("pdf"), 1, "Bericht.PDF"},
      {"Bericht", QStringLiteral(".docx"), 1, "Bericht.docx"},
      {"", QStringLiteral("txt"), 42, "Dokument_42.txt"},
      {"  ", std::nullopt, 7, "Dokument_7"},
      {"Ordner: a/b", QStringLiteral(" "), 1, "Ordner_ a_b"},
      {"..", std::nullopt, 1, "__"},
      {".", QStringLiteral(""), 1, "_"},
      {"a  \t b", QStringLiteral("txt"), 1, "a _ b.txt"},
      {"<>|?*\"", std::nullopt, 1, "______"},
  };
  for (const Case& c : cases) {
    DocumentModel document;
    document.id = c.id;
    document.name = QString::fromUtf8(c.name);
    document.ending = c.ending;
    EXPECT_EQ(DocumentFileSystemExportService::documentFileName(document), QString::fromUtf8(c.expected))
        << c.name;
  }
  EXPECT_EQ(DocumentFileSystemExportService::safeName(QStringLiteral("   ")), QStringLiteral("Unbenannt"));
}

TEST(DocumentImportNames, SystemFilesArePassedOver) {
  const std::pair<const char*, bool> cases[] = {
      {".DS_Store", true},     {".ds_store", true},     {"Thumbs.db", true}, {"DESKTOP.INI", true},
      {"._Bericht.pdf", true}, {"_Bericht.pdf", false}, {".profile", false}, {"Thumbs.db.txt", false},
  };
  for (const auto& [name, skipped] : cases)
    EXPECT_EQ(DocumentPathHelper::shouldSkipSystemFile(QString::fromUtf8(name)), skipped) << name;
}

}  // namespace
}  // namespace velmora::test
