/*
 * Runs the document repository's transfers end to end against a fake backend whose file service
 * answers over loopback HTTP. A transfer asks the gateway for a ticket, joins the ticket's
 * endpoint to the file service address, and then downloads with GET or uploads with PUT.
 * TransferTest records every debug log entry, so tests can check that logs hold neither file bytes
 * nor transfer paths. ticketsNaming points the ticket handlers at a chosen endpoint, and HTTP
 * faults set on that path shape the answers. Purpose-built devices and a scripted TCP server cover
 * bodies read from devices, bodies cut short and what a server does with its connections. Ignoring
 * missing field initializers lets the designated initializers of fake::HttpFault name only the
 * fields a row needs.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// File transfer through tickets and the fake backend's file service over loopback HTTP: routing
// marks, status rules (redirects are answers, not followed), the upload's answer, refused ticket
// endpoints, and logs that never hold file bytes or transfer addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "core/logging/app_logger.h"
#include "document.pb.h"
#include "documents_test_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

class TransferTest : public DocumentsFixture {
 protected:
  // The sink is keyed by the fixture pointer, and TearDown detaches it before the base teardown,
  // so no entry reaches logs once the test is ending. Entries pile up over the whole test unless a
  // test clears them.
  void SetUp() override {
    DocumentsFixture::SetUp();
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    DocumentsFixture::TearDown();
  }

  // Tickets of the action name `endpoint` (and the file's length, when given) whatever the request.
  void ticketsNaming(int action, const std::string& endpoint, qint64 length = 0) {
    // endpoint and length are captured by value because the handler runs long after this call
    // returns. Each query of the action gets a single ticket item built against the incoming
    // request.
    backend().registry().onQuery(action, [endpoint, length](const fake::RequestContext&,
                                                            const communicator::ProtoQuery& r) {
      document::ProtoTransferTicket ticket;
      ticket.set_endpoint(endpoint);
      ticket.set_contentlength(length);
      return std::vector<communicator::ProtoQuery>{fake::reply::item(r, ticket)};
    });
  }

  // Every text a log entry holds, in one string.
  static QString transferLogText(const DebugLogEntry& e) {
    // Message, source, error and every data value are joined with spaces; toString turns numbers
    // into text too. A search for a path or a byte marker therefore covers every field a sink
    // receives.
    QString text = e.message + QLatin1Char(' ') + e.source + QLatin1Char(' ') + e.error.value_or(QString());
    if (e.data) {
      for (auto it = e.data->begin(); it != e.data->end(); ++it) text += QLatin1Char(' ') + it.value().toString();
    }
    return text;
  }

  std::vector<DebugLogEntry> logs;
};

TEST_F(TransferTest, DownloadAndAddressesCarryTheRoutingMarks) {
  // One downloadFile call must produce exactly one HTTP request, a GET under /api/files/ that
  // carries the routing headers x-track and x-release-id. The URL getters then return addresses on
  // the same file service with those marks as query items instead.
  signIn();
  auto repo = repository();
  const auto bytes = run(repo.downloadFile(101, 100));
  ASSERT_TRUE(bytes.isSuccess()) << bytes.message().value_or(QString()).toStdString();
  EXPECT_EQ(*bytes.data(), QByteArray("PK protocol january"));
  const auto requests = backend().recorder().httpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // rfind with position 0 finds a match only at the start, so this is a prefix test.
  EXPECT_EQ(requests[0].path.rfind("/api/files/", 0), 0u);
  EXPECT_EQ(requests[0].header("x-track"), "dev");
  EXPECT_EQ(requests[0].header("x-release-id"), "102");

  for (const bool preview : {false, true}) {
    const auto address = run(preview ? repo.getPreviewUrl(101, 101) : repo.getDownloadUrl(101, 101));
    ASSERT_TRUE(address.isSuccess());
    const QUrl url(*address.data());
    EXPECT_TRUE(address.data()->startsWith(restBaseUrl() + QStringLiteral("/api/files/"))) << address.data()->toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("track")), QStringLiteral("dev"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("releaseId")), QStringLiteral("102"));
  }
  // waitForCall returns the recorded preview-ticket query; its id must be 101, the document passed
  // to getPreviewUrl.
  const auto preview = backend().waitForCall(
      [](const fake::RecordedCall& c) { return c.action() == communicator::DOC_QUERY_PREVIEW_TICKET; });
  ASSERT_TRUE(preview && preview->query);
  EXPECT_EQ(preview->query->getid(), 101);
}

TEST_F(TransferTest, UploadOfANewDocumentAndOfANewVersion) {
  // An upload first asks for an upload ticket whose query carries the document's metadata packed
  // in its data, and then PUTs the bytes to the ticket's endpoint. Id 0 in the query marks a new
  // document. Passing an existing id as the last argument makes a new version: the id stays,
  // updatedAtUtc is set, and a later download returns the second text.
  signIn();
  auto repo = repository();
  const QByteArray first("Erste Fassung");
  const auto created =
      run(repo.uploadFile(101, first, 3, QStringLiteral("Notiz"), QStringLiteral("txt"), QStringLiteral("text/plain")));
  ASSERT_TRUE(created.isSuccess()) << created.message().value_or(QString()).toStdString();
  EXPECT_GT(created.data()->id, 200);
  EXPECT_EQ(created.data()->folderId, 3);
  EXPECT_EQ(created.data()->displayName(), QStringLiteral("Notiz.txt"));
  const auto ticketCall = backend().waitForCall(
      [](const fake::RecordedCall& c) { return c.action() == communicator::DOC_QUERY_UPLOAD_TICKET; });
  ASSERT_TRUE(ticketCall && ticketCall->query);
  EXPECT_EQ(ticketCall->query->getid(), 0) << "a new document";
  document::ProtoDocument asked;
  // tryUnpackInto reads the packed ProtoDocument back out of the query, so the name, ending,
  // folder and MIME type the server was asked for can be compared.
  ASSERT_TRUE(proto::tryUnpackInto(ticketCall->query->data(), &asked));
  EXPECT_EQ(asked.name(), "Notiz");
  EXPECT_EQ(asked.ending(), "txt");
  EXPECT_EQ(asked.folderid(), 3);
  EXPECT_EQ(asked.type(), "text/plain");
  const auto put = backend().recorder().httpRequests();
  ASSERT_FALSE(put.empty());
  EXPECT_EQ(put.back().method, "PUT");
  EXPECT_EQ(put.back().body, first);
  EXPECT_EQ(put.back().header("x-track"), "dev");
  EXPECT_EQ(*run(repo.downloadFile(101, created.data()->id)).data(), first);

  const QByteArray second("Zweite Fassung");
  const auto version = run(repo.uploadFile(101, second, 3, QStringLiteral("Notiz"), QStringLiteral("txt"), std::nullopt,
                                           created.data()->id));
  ASSERT_TRUE(version.isSuccess());
  EXPECT_EQ(version.data()->id, created.data()->id);
  EXPECT_TRUE(version.data()->updatedAtUtc());
  EXPECT_EQ(*run(repo.downloadFile(101, created.data()->id)).data(), second);
}

// A buffer that counts how it is read.
class CountedBuffer : public QBuffer {
 public:
  // Counts every readData call made through the device.
  int reads = 0;

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    ++reads;
    return QBuffer::readData(data, maxSize);
  }
};

// Returns a shared buffer that is already open, so callers can hand it over as
// std::shared_ptr<QIODevice> as it is.
std::shared_ptr<CountedBuffer> countedBody(const QByteArray& bytes) {
  auto body = std::make_shared<CountedBuffer>();
  body->setData(bytes);
  body->open(QIODevice::ReadOnly);
  return body;
}

// Builds 3 << 20 = 3,145,728 bytes. The i*7 term repeats every 256 bytes, and the i/4099 term
// shifts the values every 4099 bytes, so the content has no short period.
QByteArray largeBody() {
  QByteArray bytes(3 << 20, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 4099) & 0xff);
  return bytes;
}

// A large body read from a device is read as it is sent; what the file service gets and what the
// caller learns of its answers are as for any upload.
TEST_F(TransferTest, ALargeBodyFromADeviceIsSentWholeAndAnsweredAsAnyUpload) {
  // After one whole upload from a device, the table points every upload ticket at one path and
  // sets an HTTP fault on it. Any status other than 200 is a failure that names the status, and
  // that includes 302, whose redirect is not followed. A 200 answer needs a JSON fileId; "101"
  // makes the repository load document 101 and return it.
  signIn();
  auto repo = repository();
  const QByteArray bytes = largeBody();
  const auto body = countedBody(bytes);
  const auto created = run(repo.uploadFile(101, std::shared_ptr<QIODevice>(body), 3, QStringLiteral("Gross"),
                                           QStringLiteral("bin")));
  ASSERT_TRUE(created.isSuccess()) << created.message().value_or(QString()).toStdString();
  EXPECT_EQ(created.data()->displayName(), QStringLiteral("Gross.bin"));
  const auto put = backend().recorder().httpRequests();
  ASSERT_FALSE(put.empty());
  EXPECT_EQ(put.back().method, "PUT");
  // The size is compared first so that a mismatch prints two numbers instead of a 3 MB comparison.
  EXPECT_EQ(put.back().body.size(), bytes.size());
  EXPECT_TRUE(put.back().body == bytes);
  EXPECT_EQ(put.back().header("x-track"), "dev");
  EXPECT_EQ(put.back().header("x-release-id"), DocumentRepository::kReleaseId);
  EXPECT_TRUE(*run(repo.downloadFile(101, created.data()->id)).data() == bytes);

  const std::string fixed = "/api/files/00cc22dd";
  ticketsNaming(communicator::DOC_QUERY_UPLOAD_TICKET, fixed);
  struct Case {
    fake::HttpFault fault;
    const char* upload;  // result text, or null for success
  };
  const std::vector<Case> cases = {
      {{.status = 404, .body = "{}"}, "Upload fehlgeschlagen (HTTP 404)."},
      {{.status = 500, .body = "{}"}, "Upload fehlgeschlagen (HTTP 500)."},
      {{.status = 302, .body = "", .headers = {{"Location", "/elsewhere"}}}, "Upload fehlgeschlagen (HTTP 302)."},
      {{.status = 200, .body = "kein JSON"}, "Upload erfolgreich, aber keine fileId im Response."},
      {{.status = 200, .body = R"({"fileId":"101"})"}, nullptr},
  };
  for (const auto& c : cases) {
    // A label of status and body, used to name the failing row.
    const std::string what = std::to_string(c.fault.status) + " " + c.fault.body;
    backend().faults().setHttpFault(fixed, c.fault);
    const auto upload = run(repo.uploadFile(101, std::shared_ptr<QIODevice>(countedBody(bytes)), 3,
                                            QStringLiteral("n"), QStringLiteral("bin")));
    if (c.upload) {
      ASSERT_TRUE(upload.isFailure()) << what;
      EXPECT_EQ(upload.message(), QString::fromUtf8(c.upload)) << what;
    } else {
      ASSERT_TRUE(upload.isSuccess()) << what;
      EXPECT_EQ(upload.data()->id, 101) << what;
    }
  }
  // Clearing the fault lets later requests to this path get normal answers.
  backend().faults().clearHttpFault(fixed);

  // A file service that is not there: a failure, not a wait.
  DocumentRepository nowhere(std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}), http(),
                             DocumentTransferConfig{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("dev")});
  ticketsNaming(communicator::DOC_QUERY_UPLOAD_TICKET, "/api/files/00ee33ff");
  const auto refused = run(nowhere.uploadFile(101, std::shared_ptr<QIODevice>(countedBody(bytes)), 3,
                                              QStringLiteral("n"), QStringLiteral("bin")));
  ASSERT_TRUE(refused.isFailure());
  EXPECT_FALSE(http()->transferring());
}

// A device that announces a length and ends like a file cut short when it holds less. Not a
// QBuffer: the network side takes a buffer's bytes straight from its array.
class AnnouncingDevice : public QIODevice {
 public:
  // size() reports the announced length while readData serves only the held bytes; isSequential
  // false lets readers rely on that size. When the held bytes run out before the announced length,
  // readData emits readChannelFinished and returns -1, an error; at or past the announced length
  // it returns 0.
  AnnouncingDevice(QByteArray held, qint64 announced) : held_(std::move(held)), announced_(announced) {}
  bool isSequential() const override { return false; }
  qint64 size() const override { return announced_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // QIODevice advances pos() after each read, so this is what remains. With 1024 held and 2048
    // announced, once 1024 bytes have been read this is 0 and pos() 1024 < 2048, which leads to
    // the error return.
    const qint64 read = std::min<qint64>(maxSize, held_.size() - pos());
    if (read > 0) {
      std::memcpy(data, held_.constData() + pos(), static_cast<size_t>(read));
      return read;
    }
    if (pos() >= announced_) return 0;
    Q_EMIT readChannelFinished();
    return -1;
  }
  // The device is read-only, so every write fails.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray held_;
  qint64 announced_;
};

// A body that does not come to the length it announced fails and never reaches the file service
// as a whole request, whether it is small enough to be sent in one block or streamed; one that
// does is sent whole either way.
TEST_F(TransferTest, TheFileServiceTakesABodyOnlyWhenItComesToItsAnnouncedLength) {
  // Rows pair the held size with the announced size for a 1 KiB body and a 3 MiB one. When they
  // match, the upload must succeed with one more PUT whose body equals the bytes. When fewer bytes
  // are held, including none at all, the upload must fail and add no PUT.
  signIn();
  auto repo = repository();
  struct Case {
    const char* name;
    qsizetype held;
    qint64 announced;
  };
  const std::vector<Case> cases = {
      {"KleinGanz", 1024, 1024},
      {"KleinKurz", 1024, 2048},
      {"LeerKurz", 0, 10},
      {"GrossGanz", 3 << 20, 3 << 20},
      {"GrossKurz", 3 << 20, (3 << 20) + 1},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = largeBody().left(c.held);
    auto body = std::make_shared<AnnouncingDevice>(bytes, c.announced);
    body->open(QIODevice::ReadOnly);
    // PUTs are counted across all recorded requests, and the difference before and after isolates
    // the current row, since the recorder keeps earlier rows.
    const auto puts = [&] {
      const auto requests = backend().recorder().httpRequests();
      return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.method == "PUT"; });
    };
    const auto putsBefore = puts();
    const auto upload = run(repo.uploadFile(101, std::shared_ptr<QIODevice>(body), 3,
                                            QString::fromLatin1(c.name), QStringLiteral("bin")));
    if (c.held == c.announced) {
      ASSERT_TRUE(upload.isSuccess()) << c.name;
      EXPECT_EQ(puts(), putsBefore + 1) << c.name;
      EXPECT_TRUE(backend().recorder().httpRequests().back().body == bytes) << c.name;
    } else {
      EXPECT_TRUE(upload.isFailure()) << c.name;
      EXPECT_EQ(puts(), putsBefore) << c.name << ": the file service took a body cut short";
    }
    // Checked after every row, success or failure: the client has no transfer left open.
    EXPECT_FALSE(http()->transferring()) << c.name;
  }
}

TEST_F(TransferTest, StatusesOtherThan200AreFailuresAndRedirectsAreNotFollowed) {
  signIn();
  auto repo = repository();
  // One path serves both download and upload tickets. A second, valid download ticket (elsewhere)
  // has real content, so a client that followed a redirect would succeed and leave a request on
  // that path. The 302 row gives an absolute Location and the 307 row a relative one.
  const std::string fixed = "/api/files/00aa11bb";
  ticketsNaming(communicator::DOC_QUERY_DOWNLOAD_TICKET, fixed);
  ticketsNaming(communicator::DOC_QUERY_UPLOAD_TICKET, fixed);
  // A real ticket that a followed redirect would reach.
  const std::string elsewhere = backend().files().issueTicket(fake::FileStore::TicketKind::Download, 101, 100);
  backend().files().setContent(100, "redirected");

  struct Case {
    fake::HttpFault fault;
    const char* download;  // result text of the download
    const char* upload;    // result text of the upload, or null for success
  };
  const std::string location = "http://127.0.0.1:" + std::to_string(filePort()) + elsewhere;
  // Only status 200 counts: 201 fails as well, with the status and its reason text in the download
  // message. On a 200 upload the fileId must be a number: "abc" fails with the value in the
  // message, and an empty fileId or a body that is not JSON is reported as no fileId.
  const std::vector<Case> cases = {
      {{.status = 404, .body = "{}"}, "Download fehlgeschlagen: 404 Not Found", "Upload fehlgeschlagen (HTTP 404)."},
      {{.status = 201, .body = R"({"fileId":"101"})"}, "Download fehlgeschlagen: 201 Created",
       "Upload fehlgeschlagen (HTTP 201)."},
      {{.status = 302, .body = "", .headers = {{"Location", location}}}, "Download fehlgeschlagen: 302 Found",
       "Upload fehlgeschlagen (HTTP 302)."},
      {{.status = 307, .body = "", .headers = {{"Location", elsewhere}}},
       "Download fehlgeschlagen: 307 Temporary Redirect", "Upload fehlgeschlagen (HTTP 307)."},
      {{.status = 500, .body = "{}"}, "Download fehlgeschlagen: 500 Internal Server Error",
       "Upload fehlgeschlagen (HTTP 500)."},
      {{.status = 200, .body = R"({"fileId":"abc"})"}, nullptr, "Ungültige fileId erhalten: abc"},
      {{.status = 200, .body = R"({"fileId":""})"}, nullptr, "Upload erfolgreich, aber keine fileId im Response."},
      {{.status = 200, .body = "kein JSON"}, nullptr, "Upload erfolgreich, aber keine fileId im Response."},
      {{.status = 200, .body = R"({"fileId":"101"})"}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.fault.status) + " " + c.fault.body;
    if (c.download) {
      backend().faults().setHttpFault(fixed, c.fault);
      const auto download = run(repo.downloadFile(101, 100));
      ASSERT_TRUE(download.isFailure()) << what;
      EXPECT_EQ(download.message(), QString::fromUtf8(c.download)) << what;
    }
    // The fault is set again before the upload, so it meets the same answer as the download did.
    backend().faults().setHttpFault(fixed, c.fault);
    const auto upload = run(repo.uploadFile(101, "x", 3, QStringLiteral("n"), QStringLiteral("txt")));
    if (c.upload) {
      ASSERT_TRUE(upload.isFailure()) << what;
      EXPECT_EQ(upload.message(), QString::fromUtf8(c.upload)) << what;
    } else {
      ASSERT_TRUE(upload.isSuccess()) << what;
      EXPECT_EQ(upload.data()->id, 101) << "the document the answer names is loaded";
    }
  }
  backend().faults().clearHttpFault(fixed);
  // No request reached the elsewhere path, so neither the absolute nor the relative Location was
  // followed.
  EXPECT_TRUE(backend().recorder().httpRequests(elsewhere).empty()) << "no redirect was followed";
}

TEST_F(TransferTest, TicketsNamingAnythingButAPathOnTheFileServiceAreRefused) {
  signIn();
  auto repo = repository();
  // Each endpoint form that is not a plain path on the file service is installed for all three
  // ticket kinds. Every call must fail with its own message before anything is sent, which the
  // unchanged request count confirms. The forms are a full address (even the file service's own),
  // a network-path reference to that host or to another host, user info, the auth service's port,
  // a text with no leading slash, and an appended CR/LF header.
  const std::string port = std::to_string(filePort());
  const std::string valid = backend().files().issueTicket(fake::FileStore::TicketKind::Download, 101, 100);
  const std::vector<std::string> endpoints = {
      "http://127.0.0.1:" + port + valid,       // a whole address, even the file service's own
      "//127.0.0.1:" + port + valid,            // another host by a network-path reference
      "//evil.example" + valid,
      "@evil.example" + valid,                  // user info: the host would change
      ":" + std::to_string(authPort()) + valid,  // another port
      valid.substr(1),                          // not a path
      valid + "\r\nX-Injected: 1",
  };
  const size_t httpBefore = backend().recorder().httpRequests().size();
  for (const auto& endpoint : endpoints) {
    for (int action : {communicator::DOC_QUERY_DOWNLOAD_TICKET, communicator::DOC_QUERY_UPLOAD_TICKET,
                       communicator::DOC_QUERY_PREVIEW_TICKET})
      ticketsNaming(action, endpoint);
    EXPECT_EQ(run(repo.downloadFile(101, 100)).message(),
              QStringLiteral("Download-Ticket ungültig (endpoint nicht auf dem Dateiserver)."))
        << endpoint;
    EXPECT_EQ(run(repo.uploadFile(101, "GEHEIM-INHALT", 3, QStringLiteral("n"), QStringLiteral("txt"))).message(),
              QStringLiteral("Upload-Ticket ungültig (endpoint nicht auf dem Dateiserver)."))
        << endpoint;
    EXPECT_EQ(run(repo.getDownloadUrl(101, 100)).message(), QStringLiteral("Download-URL ungültig.")) << endpoint;
    EXPECT_EQ(run(repo.getPreviewUrl(101, 100)).message(), QStringLiteral("Preview-Ticket ungültig.")) << endpoint;
  }
  EXPECT_EQ(backend().recorder().httpRequests().size(), httpBefore) << "no refused address was contacted";

  // A ticket without an endpoint.
  for (int action : {communicator::DOC_QUERY_DOWNLOAD_TICKET, communicator::DOC_QUERY_UPLOAD_TICKET,
                     communicator::DOC_QUERY_PREVIEW_TICKET})
    ticketsNaming(action, "");
  // An empty endpoint gets its own message for download and upload, while the two URL getters keep
  // their single message.
  EXPECT_EQ(run(repo.downloadFile(101, 100)).message(), QStringLiteral("Download-Ticket ungültig (endpoint fehlt)."));
  EXPECT_EQ(run(repo.uploadFile(101, "x", 3, QStringLiteral("n"), QStringLiteral("txt"))).message(),
            QStringLiteral("Upload-Ticket ungültig (endpoint fehlt)."));
  EXPECT_EQ(run(repo.getDownloadUrl(101, 100)).message(), QStringLiteral("Download-URL ungültig."));
  EXPECT_EQ(run(repo.getPreviewUrl(101, 100)).message(), QStringLiteral("Preview-Ticket ungültig."));

  // A server error on the ticket comes back unchanged.
  fake::ActionFault denied;
  // An action fault answers the ticket query with a server error. Its code and message come back
  // unchanged instead of a ticket message.
  denied.errorCode = communicator::AUTH_FORBIDDEN;
  denied.errorMessage = "kein Zugriff";
  backend().faults().setActionFault(communicator::DOC_QUERY_DOWNLOAD_TICKET, denied);
  const auto forbidden = run(repo.downloadFile(101, 100));
  EXPECT_EQ(forbidden.error()->code(), communicator::AUTH_FORBIDDEN);
  EXPECT_EQ(forbidden.message(), QStringLiteral("kein Zugriff"));

  // Over the whole test, refusals and the server error included, no entry may hold a file path,
  // the foreign host, or any part of the uploaded text. Searching for its prefix "GEHEIM" also
  // catches a fragment of the body.
  for (const auto& entry : logs) {
    const QString text = transferLogText(entry);
    EXPECT_FALSE(text.contains(QStringLiteral("/api/files/"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("evil.example"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("GEHEIM"))) << text.toStdString();
  }
}

TEST_F(TransferTest, UnexpectedFailuresAreLoggedWithoutBytesOrAddresses) {
  signIn();
  auto repo = repository();
  // A ticket answer of the wrong kind cannot be read: an unexpected failure.
  for (int action : {communicator::DOC_QUERY_DOWNLOAD_TICKET, communicator::DOC_QUERY_UPLOAD_TICKET}) {
    // Answering the ticket query with a folder message makes the reply unreadable as a ticket. The
    // folder's name is a file path, so the log check below also shows that the unreadable reply is
    // not written to the log.
    backend().registry().onQuery(action, [](const fake::RequestContext&, const communicator::ProtoQuery& r) {
      document::ProtoDocumentFolder notATicket;
      notATicket.set_name("/api/files/ffff");
      return std::vector<communicator::ProtoQuery>{fake::reply::item(r, notATicket)};
    });
  }
  // Earlier entries, such as those from signing in, are dropped, so the search below sees only
  // these three calls.
  logs.clear();
  EXPECT_EQ(run(repo.downloadFile(101, 100)).message(), QStringLiteral("Unerwarteter Fehler beim Download."));
  EXPECT_EQ(run(repo.getDownloadUrl(101, 100)).message(), QStringLiteral("Download-Link konnte nicht erstellt werden."));
  const auto upload =
      run(repo.uploadFile(101, "GEHEIM-INHALT", 3, QStringLiteral("Lohn"), QStringLiteral("xlsx"), std::nullopt, 100));
  EXPECT_EQ(upload.message(), QStringLiteral("Unerwarteter Fehler beim Upload."));

  const auto uploadLog = std::find_if(logs.begin(), logs.end(), [](const DebugLogEntry& e) {
    return e.message == QStringLiteral("uploadFile failed");
  });
  ASSERT_NE(uploadLog, logs.end());
  // The upload entry names its source and carries tenant, file name, ending and folder id as data.
  // That is enough to identify the request without the bytes.
  EXPECT_EQ(uploadLog->source, QStringLiteral("DocumentRepository/uploadFile"));
  ASSERT_TRUE(uploadLog->data);
  EXPECT_EQ(uploadLog->data->value(QStringLiteral("tenantId")).toLongLong(), 101);
  EXPECT_EQ(uploadLog->data->value(QStringLiteral("fileName")).toString(), QStringLiteral("Lohn"));
  EXPECT_EQ(uploadLog->data->value(QStringLiteral("ending")).toString(), QStringLiteral("xlsx"));
  EXPECT_EQ(uploadLog->data->value(QStringLiteral("folderId")).toLongLong(), 3);
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                          [](const DebugLogEntry& e) { return e.message == QStringLiteral("downloadFile failed"); }));
  for (const auto& entry : logs) {
    const QString text = transferLogText(entry);
    EXPECT_FALSE(text.contains(QStringLiteral("GEHEIM"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("/api/files/"))) << text.toStdString();
  }
}

// A transfer still under way when its client closes (its scope ended: a sign-out, the end of the
// application) ends: the code awaiting it resumes with a failure at the next turn instead of
// waiting for ever, and its paused frame does not outlive the test.
TEST_F(TransferTest, ATransferUnderWayWhenItsClientClosesEndsWithAFailure) {
  // A file service that takes the connection and never answers.
  QTcpServer silent;
  // The server accepts connections and keeps their sockets in held without ever answering, so each
  // transfer stays under way until its client is closed.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  std::vector<std::unique_ptr<QTcpSocket>> held;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = silent.nextPendingConnection()) held.emplace_back(socket);
  });
  signIn();
  (void)gateway();
  // Each case on a client of its own, as each scope has one.
  const auto repoOnFreshClient = [&] {
    // Resetting http_ drops the current client, so http() hands a new one to this repository, one
    // client per case. The gateway is shared through a non-owning pointer.
    http_.reset();
    return DocumentRepository(
        std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}), http(),
        DocumentTransferConfig{QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()),
                               QStringLiteral("dev")});
  };
  const auto endsWhenClosed = [&](auto task) {
    // The client must report a transfer and the server must hold a connection before close, so
    // close really interrupts a transfer under way. The 10 s limit keeps a broken case from
    // hanging the run.
    ASSERT_TRUE(pumpUntil([&] { return http()->transferring() && !held.empty(); }, 10000));
    logs.clear();
    http()->close();
    // Not inside the caller of close: at the next turn of the event loop.
    EXPECT_FALSE(task.isReady());
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }, 10000));
    const auto result = run(std::move(task));
    EXPECT_TRUE(result.isFailure());
    EXPECT_FALSE(http()->transferring());
    // Ended with its scope: nothing of it is logged.
    for (const auto& entry : logs)
      ADD_FAILURE() << "logged after the end: " << transferLogText(entry).toStdString();
    // The held sockets are dropped so the next case starts with no open connection.
    held.clear();
  };
  {
    SCOPED_TRACE("download");
    auto repo = repoOnFreshClient();
    endsWhenClosed(repo.downloadFile(101, 100));
  }
  {
    SCOPED_TRACE("download to disk");
    QTemporaryDir folder;
    auto repo = repoOnFreshClient();
    endsWhenClosed(repo.downloadFileTo(101, 100, folder.path()));
    // A download to disk ended this way leaves no partial or hidden file in the target folder.
    EXPECT_TRUE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }
  {
    SCOPED_TRACE("upload");
    auto repo = repoOnFreshClient();
    endsWhenClosed(repo.uploadFile(101, QByteArray("PK"), 3, QStringLiteral("Neu"), QStringLiteral("docx")));
  }
  {
    SCOPED_TRACE("large upload from a device");
    auto repo = repoOnFreshClient();
    endsWhenClosed(repo.uploadFile(101, std::shared_ptr<QIODevice>(countedBody(largeBody())), 3,
                                   QStringLiteral("Neu"), QStringLiteral("bin")));
  }
}

// A closed client (its scope ended) starts nothing: an upload or a download asked of it afterwards
// fails at once, reaches no server and is not logged.
TEST_F(TransferTest, AClosedClientSendsNothingAndLogsNothing) {
  signIn();
  auto repo = repository();
  // A first upload shows the client works. After close, a device upload, a byte upload and a
  // download must each fail, and the count of file-service requests must not grow.
  const auto before = run(repo.uploadFile(101, std::shared_ptr<QIODevice>(countedBody("Inhalt")), 3,
                                          QStringLiteral("eins"), QStringLiteral("txt")));
  ASSERT_TRUE(before.isSuccess()) << before.message().value_or(QString()).toStdString();
  // What reached the file service (the session's own requests to the other services aside).
  const auto fileRequests = [&] {
    size_t count = 0;
    // Only paths under /api/files/ are counted, as the session also sends requests to other
    // services.
    for (const auto& request : backend().recorder().httpRequests())
      count += request.path.rfind("/api/files/", 0) == 0;
    return count;
  };
  const size_t sent = fileRequests();
  http()->close();
  logs.clear();
  const auto upload = run(repo.uploadFile(101, std::shared_ptr<QIODevice>(countedBody("Inhalt")), 3,
                                          QStringLiteral("zwei"), QStringLiteral("txt")));
  EXPECT_TRUE(upload.isFailure());
  const auto small =
      run(repo.uploadFile(101, QByteArray("x"), 3, QStringLiteral("drei"), QStringLiteral("txt")));
  EXPECT_TRUE(small.isFailure());
  const auto download = run(repo.downloadFile(101, 100));
  EXPECT_TRUE(download.isFailure());
  // One turn of the event loop gives any queued request a chance to go out before counting, so a
  // request that was deferred rather than refused would still show up.
  QCoreApplication::processEvents();
  EXPECT_EQ(fileRequests(), sent) << "a closed client reached the file service";
  EXPECT_FALSE(http()->transferring());
  for (const auto& entry : logs)
    ADD_FAILURE() << "logged after the end: " << transferLogText(entry).toStdString();
}

// A file service on loopback that answers each request as its script says: per connection, per
// request on it.
class ScriptedFileService {
 public:
  // keepOpen answers and keeps the connection. connectionClose answers with a Connection: close
  // header and disconnects, and http10 answers as HTTP/1.0 and disconnects. dropWithoutAnswer
  // aborts the socket without an answer and records no body.
  enum class Answer { keepOpen, connectionClose, http10, dropWithoutAnswer };
  using Script = std::function<Answer(int connection, int request)>;

  explicit ScriptedFileService(Script script) : script_(std::move(script)) {
    // Each new connection gets the next number and its own Incoming state, shared with its
    // readyRead handler, so bytes that arrive in pieces build up per connection. The sockets stay
    // owned in sockets_ as long as the service lives.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const int connection = connections++;
        auto state = std::make_shared<Incoming>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, connection, state] { receive(socket, connection, *state); });
        sockets_.emplace_back(socket);
      }
    });
  }

  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/files/abc").arg(server_.serverPort())); }

  int connections = 0;
  std::vector<QByteArray> bodies;  // the bodies of the requests answered, in order

 private:
  struct Incoming {
    QByteArray bytes;
    int requests = 0;
  };

  void receive(QTcpSocket* socket, int connection, Incoming& in) {
    // Bytes are added to the connection's buffer, and the loop answers every complete request in
    // it, in order. It waits for the end of the headers and reads Content-Length, which counts as
    // 0 when absent. Once the whole body is there, that request is removed from the buffer before
    // the script is asked. Example: headers ending at offset 100 with Content-Length 13 need 117
    // bytes, and the body is bytes 104 to 116.
    in.bytes += socket->readAll();
    for (;;) {
      const qsizetype end = in.bytes.indexOf("\r\n\r\n");
      if (end < 0) return;
      qsizetype length = 0;
      for (const QByteArray& line : in.bytes.left(end).split('\n')) {
        // The line is compared in lower case so any capitalisation of the header matches. mid(15)
        // skips the 15 characters of "content-length:".
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
      }
      if (in.bytes.size() < end + 4 + length) return;
      const QByteArray body = in.bytes.mid(end + 4, length);
      in.bytes.remove(0, end + 4 + length);
      const Answer answer = script_(connection, in.requests++);
      if (answer == Answer::dropWithoutAnswer) {
        socket->abort();
        return;
      }
      // Only bodies of answered requests are recorded, so a dropped request leaves its body out of
      // bodies.
      bodies.push_back(body);
      const QByteArray content = R"({"fileId":"101"})";
      QByteArray head = answer == Answer::http10 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.1 200 OK\r\n";
      head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n";
      if (answer == Answer::connectionClose) head += "Connection: close\r\n";
      socket->write(head + "\r\n" + content);
      if (answer != Answer::keepOpen) socket->disconnectFromHost();
    }
  }

  Script script_;
  QTcpServer server_;
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

// Two bodies one after the other arrive whole whatever the server does with its connections
// between them; a server that closes every connection without an answer is a failure, not a wait.
TEST_F(TransferTest, BodiesArriveWholeWhateverTheServerDoesWithItsConnections) {
  using Answer = ScriptedFileService::Answer;
  struct Case {
    const char* name;
    ScriptedFileService::Script script;
    bool secondSucceeds;
  };
  // The first three rows answer both requests, however they end their connections. The fourth
  // answers the first request with a close and then drops every later connection unanswered; the
  // fifth keeps the first connection open but drops every request from the second one on. In the
  // failing rows the second put must end with a failure instead of waiting, and only the first
  // body is recorded.
  const std::vector<Case> cases = {
      {"kept open", [](int, int) { return Answer::keepOpen; }, true},
      {"Connection: close", [](int, int) { return Answer::connectionClose; }, true},
      {"HTTP/1.0", [](int, int) { return Answer::http10; }, true},
      {"every later connection closed without answer",
       [](int connection, int) {
         return connection == 0 ? Answer::connectionClose : Answer::dropWithoutAnswer;
       },
       false},
      {"closed without answer from the second request on",
       [](int connection, int request) {
         return connection == 0 && request == 0 ? Answer::keepOpen : Answer::dropWithoutAnswer;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFileService service(c.script);
    // The client is built directly on its own QNetworkAccessManager, with release "1" and track
    // "dev", to test the raw HTTP behaviour without the repository.
    RoutedHttpClient client(std::make_unique<QNetworkAccessManager>(), QStringLiteral("1"), QStringLiteral("dev"));
    // Each put sets Content-Length, waits up to 10 s for the reply, and returns the status along
    // with the body only when the status is 200.
    const auto put = [&](const QByteArray& bytes) {
      auto body = countedBody(bytes);
      QNetworkRequest request(service.url());
      request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
      std::unique_ptr<QNetworkReply> reply(client.put(request, body.get()));
      EXPECT_TRUE(pumpUntil([&] { return reply->isFinished(); }, 10000));
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      return std::make_pair(status, status == 200 ? reply->readAll() : QByteArray());
    };
    const auto first = put("erster Inhalt");
    EXPECT_EQ(first.first, 200);
    EXPECT_EQ(first.second, QByteArray(R"({"fileId":"101"})"));
    // Whatever the server did with the first connection after its answer has reached the client.
    QCoreApplication::processEvents();
    const auto second = put("zweiter Inhalt");
    EXPECT_EQ(second.first == 200, c.secondSucceeds) << second.first;
    std::vector<QByteArray> expected{"erster Inhalt"};
    if (c.secondSucceeds) expected.emplace_back("zweiter Inhalt");
    EXPECT_EQ(service.bodies, expected);
    EXPECT_FALSE(client.transferring());
  }
}

// A download is whole or it is a failure: a body shorter or longer than announced, cut off,
// reset, stalled past the deadline or empty fails as an unexpected error (logged without bytes or
// addresses), and a download to disk leaves nothing in the folder.
TEST_F(TransferTest, ADownloadThatDoesNotArriveWholeIsAFailure) {
  signIn();
  auto repo = repository();
  // A 300 ms stall timeout makes a stalled body fail quickly.
  http()->setStallTimeout(std::chrono::milliseconds(300));
  QByteArray content(200000, Qt::Uninitialized);
  // Fills 200000 bytes with the letters 'a' to 'w' in turn (i % 23), so the body begins with
  // "abcdefg", which the log check searches for.
  for (qsizetype i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
  backend().files().setContent(100, content);
  const std::string path = backend().files().issueTicket(fake::FileStore::TicketKind::Download, 101, 100);
  // The ticket carries the full length of the content, so a body that does not match it is the
  // fault under test.
  ticketsNaming(communicator::DOC_QUERY_DOWNLOAD_TICKET, path, content.size());
  QTemporaryDir folder;
  for (const fake::NamedBodyFault& row : fake::kEveryBodyFault) {
    SCOPED_TRACE(row.name);
    for (const bool toDisk : {false, true}) {
      logs.clear();
      // times = 1 spoils only the next answer, so every row and both kinds of download meet
      // exactly one spoilt answer.
      backend().faults().setHttpFault(path, fake::HttpFault{.bodyFault = row.fault, .times = 1});
      // The network stack sends a GET again when its connection ended before any of the answer
      // was read (a busy machine may read nothing before the server's close or reset): the
      // second answer, unspoilt, may then make the download whole.
      const auto gets = [&] { return backend().recorder().httpRequests(path).size(); };
      const auto getsBefore = gets();
      const auto sentAgain = [&] { return gets() - getsBefore > 1; };
      if (toDisk) {
        const auto downloaded = run(repo.downloadFileTo(101, 100, folder.path()));
        // If the GET was sent again, the second answer was unspoilt; then a whole download, with
        // matching size and SHA-256, is accepted instead of a failure.
        if (downloaded.isSuccess() && sentAgain()) {
          EXPECT_EQ((*downloaded.data())->size(), content.size());
          EXPECT_EQ(
              (*downloaded.data())->sha256(),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
          continue;
        }
        ASSERT_TRUE(downloaded.isFailure());
        EXPECT_EQ(downloaded.message(), QStringLiteral("Unerwarteter Fehler beim Download."));
        // A failed download to disk must leave the folder empty, hidden files included; on failure
        // the listing is printed to show what was left.
        EXPECT_TRUE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << QDir(folder.path())
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   .join('|')
                   .toStdString();
      } else {
        const auto downloaded = run(repo.downloadFile(101, 100));
        if (downloaded.isSuccess() && sentAgain()) {
          EXPECT_TRUE(*downloaded.data() == content);
          continue;
        }
        ASSERT_TRUE(downloaded.isFailure()) << downloaded.data().value_or(QByteArray()).size();
        EXPECT_EQ(downloaded.message(), QStringLiteral("Unerwarteter Fehler beim Download."));
      }
      // Each failure must be logged as "downloadFile failed", and no entry may hold a file path or
      // the start of the body.
      EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const DebugLogEntry& e) {
        return e.message == QStringLiteral("downloadFile failed");
      }));
      for (const auto& entry : logs) {
        const QString text = transferLogText(entry);
        EXPECT_FALSE(text.contains(QStringLiteral("/api/files/"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("abcdefg"))) << text.toStdString();
      }
      // The next row waits until the client has dropped this transfer, so rows do not overlap.
      EXPECT_TRUE(pumpUntil([&] { return !http()->transferring(); }, 10000));
    }
  }
  // The same file, whole, arrives whole, and on disk with its hash.
  const auto whole = run(repo.downloadFileTo(101, 100, folder.path()));
  ASSERT_TRUE(whole.isSuccess()) << whole.message().value_or(QString()).toStdString();
  const std::shared_ptr<DownloadedFile> file = *whole.data();
  EXPECT_EQ(file->size(), content.size());
  EXPECT_EQ(file->sha256(),
            QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
  EXPECT_TRUE(QFileInfo(file->path()).fileName().startsWith(QLatin1Char('.')));
  const QString target = folder.filePath(QStringLiteral("Bericht.pdf"));
  ASSERT_TRUE(file->moveToNew(target));
  QFile placed(target);
  ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(placed.readAll() == content);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Bericht.pdf")});
  backend().faults().clearHttpFault(path);
}

}  // namespace
}  // namespace velmora::test
