#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The key-management repository against the fake backend's demo parish over loopback gRPC: the
// lists of a tenant, what a change sends, and how an error answer, an empty answer and a stream
// ending in DATA_NOT_FOUND reach the caller.
#include <gtest/gtest.h>

#include <exception>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QTemporaryDir>

#include "core/backend_access_test_support.h"
#include "core/generated/app_localizations.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/data/key_management_repository.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/fault_injector.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

// The tests rely on this tenant's demo counts: four key sets and four distributions. They also
// rely on tenant 102 holding one key set.
constexpr int64_t kRepoTenant = 101;

// The task's value, or the exception it ended with.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  QString errorText() const {
    return error ? keyManagementErrorText(lookupAppLocalizations(QLocale(QStringLiteral("de"))), error)
                 : QString();
  }
};

// The wrapper coroutine catches any exception, so waitFor never rethrows and a failed call becomes
// a checkable Outcome instead of ending the test. waitFor runs the event loop until the wrapper
// finishes.
template <typename T>
Outcome<T> outcomeOf(QCoro::Task<T> task) {
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<Outcome<T>> {
    Outcome<T> outcome;
    try {
      outcome.value = co_await std::move(t);
    } catch (...) {
      outcome.error = std::current_exception();
    }
    co_return outcome;
  };
  return QCoro::waitFor(wrapped(std::move(task)));
}

// A void task has no value to store, so it becomes a bool task that yields true on completion. An
// exception passes through to the generic wrapper and leaves value empty.
Outcome<bool> outcomeOf(QCoro::Task<void> task) {
  auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  };
  return outcomeOf<bool>(wrapped(std::move(task)));
}

class KeyManagementRepositoryTest : public BackendAccessFixture {
 protected:
  // gateway() is called first so that gateway_ is set up before its raw pointer is taken. The
  // shared_ptr gets a no-op deleter because the fixture keeps owning the gateway.
  KeyManagementRepository repository() {
    (void)gateway();
    return KeyManagementRepository(
        std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}));
  }
  // Decodes the payload of the last recorded call for the action. It uses the command's data when
  // the call was a command and the query's data otherwise. With no recorded call, it records a
  // failure and returns a default message, so the caller's checks fail on default values instead
  // of reading an empty list.
  template <typename M>
  M sentWith(int action) {
    const auto calls = backend().recorder().callsWithAction(action);
    EXPECT_FALSE(calls.empty());
    if (calls.empty()) return M();
    const auto& call = calls.back();
    return proto::unpack<M>(call.command ? call.command->data() : call.query->data());
  }
};

TEST_F(KeyManagementRepositoryTest, ReadsTheTenantsKeySetsDistributionsAssignmentsAndPlaces) {
  signIn();
  auto repo = repository();
  const auto keys = outcomeOf(repo.fetchKeys(kRepoTenant));
  ASSERT_TRUE(keys.value) << keys.errorText().toStdString();
  ASSERT_EQ(keys.value->size(), 4u);
  EXPECT_EQ(keys.value->at(0).schluesselNummer, QStringLiteral("HS-01"));
  EXPECT_TRUE(keys.value->at(0).ts.has_value());
  // Entry 3 is the demo's inactive key set.
  EXPECT_FALSE(keys.value->at(3).isActive());

  const auto distributions = outcomeOf(repo.fetchDistributionsByTenant(kRepoTenant));
  ASSERT_TRUE(distributions.value);
  ASSERT_EQ(distributions.value->size(), 4u);
  EXPECT_EQ(distributions.value->at(0).schluesselausgabeAusgabe, 1704556800000LL);  // sent as ticks
  EXPECT_EQ(distributions.value->at(0).empfaengerName(), QString::fromUtf8("Hans Müller"));
  EXPECT_FALSE(distributions.value->at(2).isActiveDistributionData());

  const auto rooms = outcomeOf(repo.fetchRoomAssignments(1, kRepoTenant));
  ASSERT_TRUE(rooms.value);
  ASSERT_EQ(rooms.value->size(), 2u);
  // The room query carries the key set's id (1) as its query id, not the tenant.
  EXPECT_EQ(backend()
                .recorder()
                .callsWithAction(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL)
                .back()
                .query->getid(),
            1);
  const auto places = outcomeOf(repo.fetchRooms(kRepoTenant));
  ASSERT_TRUE(places.value);
  EXPECT_EQ(places.value->size(), 3u);
  const auto buildings = outcomeOf(repo.fetchBuildings(kRepoTenant));
  ASSERT_TRUE(buildings.value);
  EXPECT_EQ(buildings.value->size(), 2u);

  // Lists are per tenant: tenant 102 gets one key set, and that set carries its own tenant id.
  const auto other = outcomeOf(repo.fetchKeys(102));
  ASSERT_TRUE(other.value);
  ASSERT_EQ(other.value->size(), 1u);
  EXPECT_EQ(other.value->at(0).pfarreiId, 102);
}

// A stream's ending decides its result: DATA_NOT_FOUND after items is an empty list, another
// code an error with the server's message, and nothing at all an empty list.
TEST_F(KeyManagementRepositoryTest, TheEndOfAStreamDecidesItsResult) {
  signIn();
  auto repo = repository();
  const struct {
    std::optional<fake::ErrorItem> item;
    size_t size;
    const char* error;
  } cases[] = {
      {fake::ErrorItem{2, communicator::DATA_NOT_FOUND, "keine Daten"}, 0, ""},
      {fake::ErrorItem{0, communicator::VALIDATION_FAILED, "Mandant ungültig"}, 0,
       "Exception: Mandant ungültig"},
      {fake::ErrorItem{3, communicator::SYSTEM_INTERNAL_ERROR, "kaputt"}, 0, "Exception: kaputt"},
      {std::nullopt, 4, ""},
  };
  // Each case clears the action's fault first, so one row's error items do not carry over to the
  // next. A DATA_NOT_FOUND ending gives an empty list and no error, while other codes give
  // "Exception: " followed by the server's message.
  for (const auto& c : cases) {
    backend().faults().clearActionFault(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT);
    if (c.item)
      backend().faults().setActionFault(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                                        fake::ActionFault{.errorItems = {*c.item}});
    const auto keys = outcomeOf(repo.fetchKeys(kRepoTenant));
    EXPECT_EQ(keys.errorText(), QString::fromUtf8(c.error));
    // !*c.error is true for an empty expected message, which marks the rows that must succeed.
    if (!*c.error) {
      ASSERT_TRUE(keys.value);
      EXPECT_EQ(keys.value->size(), c.size);
    }
  }
  // An empty stored array makes the stream end with no items at all; this must still give an empty
  // list, not an error.
  backend().store().put(102, QStringLiteral("keys"), QJsonArray());
  const auto none = outcomeOf(repo.fetchKeys(102));
  ASSERT_TRUE(none.value);
  EXPECT_TRUE(none.value->empty());
}

// An add sends id 0 and the caller's tenant, whatever the model holds; the backend's record comes
// back. An update keeps the id and the version.
TEST_F(KeyManagementRepositoryTest, AnAddSendsIdZeroAndAnUpdateTheRecordsIdAndVersion) {
  signIn();
  auto repo = repository();
  KeyModel key;
  key.schluesselId = -17;  // a placeholder of the screen
  key.pfarreiId = 3;
  key.schluesselNummer = QStringLiteral("NEU-1");
  key.schluesselActiv = 1;
  key.schluesselAnzahl = 2;
  const auto added = outcomeOf(repo.addKey(key, kRepoTenant));
  ASSERT_TRUE(added.value) << added.errorText().toStdString();
  // The sent command has id 0 and the caller's tenant 101, not the model's -17 and 3.
  const auto sent = sentWith<key_management::ProtoSchluessel>(communicator::KEY_COMMAND_SCHLUESSEL);
  EXPECT_EQ(sent.schluesselid(), 0);
  EXPECT_EQ(sent.pfarreiid(), kRepoTenant);
  EXPECT_GT(added.value->schluesselId, 4);
  EXPECT_EQ(added.value->pfarreiId, kRepoTenant);
  ASSERT_TRUE(added.value->ts.has_value());

  // withActiv(0) gives a copy with the flag changed. The update must send the added record's id
  // and its ts bytes unchanged.
  const auto updated = outcomeOf(repo.updateKey(added.value->withActiv(0), kRepoTenant));
  ASSERT_TRUE(updated.value) << updated.errorText().toStdString();
  const auto sentUpdate = sentWith<key_management::ProtoSchluessel>(communicator::KEY_COMMAND_SCHLUESSEL);
  EXPECT_EQ(sentUpdate.schluesselid(), added.value->schluesselId);
  EXPECT_EQ(QByteArray::fromStdString(sentUpdate.ts()), *added.value->ts);
  EXPECT_FALSE(updated.value->isActive());

  const auto keys = outcomeOf(repo.fetchKeys(kRepoTenant));
  ASSERT_TRUE(keys.value);
  // There are five key sets now: the four demo sets plus the added one. Removing it brings the
  // count back to four.
  EXPECT_EQ(keys.value->size(), 5u);
  EXPECT_TRUE(outcomeOf(repo.removeKey(*updated.value, kRepoTenant)).value);
  EXPECT_EQ(outcomeOf(repo.fetchKeys(kRepoTenant)).value->size(), 4u);
}

// A distribution issued and returned: the instants go out as ticks and come back as milliseconds.
TEST_F(KeyManagementRepositoryTest, ADistributionIsIssuedAndReturned) {
  signIn();
  auto repo = repository();
  KeyDistribution d;
  d.schluesselausgabeId = -1;
  d.schluesselId = 2;
  d.keyId = 2;
  d.schluesselausgabeVorname = QStringLiteral("Lea");
  d.schluesselausgabeNachname = QStringLiteral("Weber");
  d.schluesselausgabeAusgabe = 1765670400000LL;
  const auto issued = outcomeOf(repo.addDistribution(d, kRepoTenant));
  ASSERT_TRUE(issued.value) << issued.errorText().toStdString();
  const auto sent =
      sentWith<key_management::ProtoSchluesselausgabe>(communicator::KEY_COMMAND_SCHLUESSELAUSGABE);
  EXPECT_EQ(sent.schluesselausgabeid(), 0);
  // Worked example: 1765670400000 ms times 10000 gives ticks, and the wire value adds the fixed
  // offset to that. The answer is converted back, so the model again holds exactly 1765670400000.
  EXPECT_EQ(sent.schluesselausgabeausgabe(), 1765670400000LL * 10000 + 621355968000000000LL);
  // A distribution that has not been returned sends 0 as its return instant.
  EXPECT_EQ(sent.schluesselausgabezurueck(), 0);
  EXPECT_EQ(issued.value->schluesselausgabeAusgabe, 1765670400000LL);
  EXPECT_TRUE(issued.value->isActiveDistributionData());

  const auto returned =
      outcomeOf(repo.returnDistribution(issued.value->withZurueck(1765756800000LL), kRepoTenant));
  ASSERT_TRUE(returned.value) << returned.errorText().toStdString();
  EXPECT_EQ(returned.value->schluesselausgabeZurueck, 1765756800000LL);
  EXPECT_FALSE(returned.value->isActiveDistributionData());
  const auto all = outcomeOf(repo.fetchDistributionsByTenant(kRepoTenant));
  ASSERT_TRUE(all.value);
  EXPECT_EQ(countsByKeyId(*all.value).at(2), (KeyDistributionCounts{1, 3}));
}

// Error and empty answers of unary calls.
TEST_F(KeyManagementRepositoryTest, ErrorAndEmptyAnswersBecomeTheirTexts) {
  signIn();
  auto repo = repository();
  // The backend refuses a key set without number.
  KeyModel key;
  // A default KeyModel has no number, and the fake refuses it. The text is "Exception: " followed
  // by the backend's message.
  const auto refused = outcomeOf(repo.addKey(key, kRepoTenant));
  EXPECT_FALSE(refused.value);
  EXPECT_EQ(refused.errorText(), QString::fromUtf8("Exception: Schlüsselnummer fehlt"));
  // A return of a distribution the tenant does not have.
  KeyDistribution unknown;
  unknown.schluesselausgabeId = 999;
  unknown.schluesselausgabeZurueck = 1;
  EXPECT_EQ(outcomeOf(repo.returnDistribution(unknown, kRepoTenant)).errorText(),
            QStringLiteral("Exception: distribution not found"));

  // An answer without payload.
  backend().registry().onCommand(communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
                                 [](const fake::RequestContext&, const communicator::ProtoCommand& request) {
                                   communicator::ProtoCommand answer;
                                   answer.set_action(request.action());
                                   return answer;
                                 });
  KeyDistribution d;
  d.schluesselId = 1;
  d.schluesselausgabeNachname = QStringLiteral("Weber");
  const auto empty = outcomeOf(repo.addDistribution(d, kRepoTenant));
  EXPECT_FALSE(empty.value);
  const struct {
    const char* locale;
    const char* text;
  } texts[] = {{"de", "Leere Antwort vom Server."},
               {"en", "Empty response from server."},
               {"fr", "Réponse vide du serveur."},
               {"it", "Risposta vuota dal server."}};
  // The same stored exception is rendered with each language's localizations, giving that
  // language's empty-answer text.
  for (const auto& t : texts)
    EXPECT_EQ(
        keyManagementErrorText(lookupAppLocalizations(QLocale(QString::fromLatin1(t.locale))), empty.error),
        QString::fromUtf8(t.text));

  // The template: none stored gives the all-default one; a stored one comes back as saved.
  const auto none = outcomeOf(repo.fetchReceiptTemplate(102));
  ASSERT_TRUE(none.value) << none.errorText().toStdString();
  EXPECT_EQ(*none.value, KeyReceiptTemplateModel{});
  const auto demo = outcomeOf(repo.fetchReceiptTemplate(kRepoTenant));
  ASSERT_TRUE(demo.value);
  EXPECT_EQ(demo.value->primaryColor, QStringLiteral("#2E5C8A"));
  EXPECT_TRUE(demo.value->showDepot);
  // The round trip below compares the whole model, so every field copyWith changed must survive
  // both the save and the read.
  KeyReceiptTemplateModel changed = demo.value->copyWith({false, false, false, false, true});
  const auto saved = outcomeOf(repo.upsertReceiptTemplate(changed, kRepoTenant));
  ASSERT_TRUE(saved.value);
  EXPECT_EQ(*outcomeOf(repo.fetchReceiptTemplate(kRepoTenant)).value, changed);
}

// The receipt is printed with the template as the template screen stores it: the accent colour
// as six digits without "#", and the logo.
TEST_F(KeyManagementRepositoryTest, TheReceiptShowsTheTemplatesColourAndLogo) {
  signIn();
  auto repo = repository();
  // An 80x80 solid green PNG is built in memory as the logo, so its pixels are easy to count in
  // the rendered page.
  QImage green(80, 80, QImage::Format_RGB32);
  green.fill(QColor(0, 200, 0));
  QByteArray png;
  QBuffer pngBuffer(&png);
  pngBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(green.save(&pngBuffer, "PNG"));
  KeyReceiptTemplateModel layout;
  layout.pfarreiId = kRepoTenant;
  layout.logoBytes = png;
  // The colour is six hex digits without '#'. 0x8B is 139, inside the 110 to 170 red window
  // checked below, and green and blue are 0.
  layout.primaryColor = QStringLiteral("8B0000");
  layout.headerText = QStringLiteral("QUITTUNG QUITTUNG QUITTUNG");
  ASSERT_TRUE(outcomeOf(repo.upsertReceiptTemplate(layout, kRepoTenant)).value);

  const auto receipt = outcomeOf(repo.fetchReceiptPdf(1, kRepoTenant));
  ASSERT_TRUE(receipt.value) << receipt.errorText().toStdString();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
  // The receipt bytes are written to a temporary file, which pdf.load then reads by path.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(receipt.value->bytes);
  file.close();
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
  const QImage page = pdf.render(0, QSize(900, 1273)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  int accent = 0;
  int logo = 0;
  // Only the top quarter of the rendered page is scanned. A pixel counts as accent when its red
  // lies between 110 and 170 with green and blue under 40. It counts as logo when its green is
  // above 170 with red and blue under 40.
  for (int y = 0; y < page.height() / 4; ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 110 && c.red() < 170 && c.green() < 40 && c.blue() < 40) ++accent;
      if (c.green() > 170 && c.red() < 40 && c.blue() < 40) ++logo;
    }
  EXPECT_GT(accent, 30) << "the header in the template's colour";
  EXPECT_GT(logo, 100) << "the template's logo";
}

}  // namespace
}  // namespace velmora::test
