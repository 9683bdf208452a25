// "metadata.json" of a working copy: written in its documented key order and read back.
#include <gtest/gtest.h>

#include <QDateTime>

#include "modules/documents/models/local_document_metadata.h"

namespace velmora {
namespace {

// The order check takes each key's first index and requires it to exceed the one before, so a key
// that is missing (index -1) or out of place fails at once.
TEST(LocalDocumentMetadata, WritesKeysInOrderAndReadsBack) {
  LocalDocumentMetadata metadata;
  metadata.tenantId = 3;
  // A document id above the 32-bit range, which must come back from fromJson unchanged.
  metadata.documentId = 9007199254740;
  metadata.serverChangedAtUtc = QDateTime(QDate(2025, 3, 30), QTime(1, 30, 0, 250), Qt::UTC);
  metadata.localChangedAtUtc = std::nullopt;
  // A hash holding a quote and a backslash: toJson must escape both for fromJson to return an
  // equal value.
  metadata.localSyncedHash = QStringLiteral("ab\"c\\");

  const QByteArray json = metadata.toJson();
  const QList<QByteArray> keys = {"\"tenantId\"", "\"documentId\"", "\"serverChangedAtUtc\"",
                                  "\"localChangedAtUtc\"", "\"localSyncedHash\""};
  // Starting at -1 lets the first key sit at index 0.
  qsizetype last = -1;
  for (const QByteArray& key : keys) {
    const qsizetype at = json.indexOf(key);
    ASSERT_GT(at, last) << key.toStdString() << " in " << json.toStdString();
    last = at;
  }
  // The writer puts one space after each colon and writes the instant in UTC with milliseconds and
  // a trailing Z, so 250 ms appears as ".250".
  EXPECT_TRUE(json.contains("\"serverChangedAtUtc\": \"2025-03-30T01:30:00.250Z\"")) << json.toStdString();
  EXPECT_TRUE(json.contains("\"localChangedAtUtc\": null"));
  // Equality covers every field, including the absent localChangedAtUtc.
  EXPECT_EQ(LocalDocumentMetadata::fromJson(json), metadata);
}

// Keys may come in any order, and absent or null optional fields read as nullopt. An offset is
// folded into UTC: 12:00 at +01:00 becomes 11:00 UTC.
TEST(LocalDocumentMetadata, ReadsInstantsWithOffsetsAsUtc) {
  const auto metadata = LocalDocumentMetadata::fromJson(
      R"({"documentId": 5, "tenantId": 1, "serverChangedAtUtc": "2025-01-10T12:00:00+01:00", "localSyncedHash": null})");
  ASSERT_TRUE(metadata.serverChangedAtUtc);
  EXPECT_EQ(*metadata.serverChangedAtUtc, QDateTime(QDate(2025, 1, 10), QTime(11, 0), Qt::UTC));
  EXPECT_EQ(metadata.localSyncedHash, std::nullopt);
  EXPECT_EQ(metadata.localChangedAtUtc, std::nullopt);
}

TEST(LocalDocumentMetadata, InstantsBeyondFourDigitYearsAreWrittenSoThatTheyReadBack) {
  // ISO 8601's expanded years: Qt's own text form has four-digit years only.
  for (const char* text :
       {"+020253-03-14T08:15:30.123Z", "-000001-12-31T23:00:00.000Z", "+000000-06-01T00:00:00.000Z"}) {
    // Each instant is spliced into an otherwise valid file, and the written form must repeat the
    // same text exactly, sign and six-digit year included, and read back equal.
    const QByteArray json = QByteArrayLiteral(R"({"tenantId": 1, "documentId": 2, "serverChangedAtUtc": ")") +
                            text +
                            QByteArrayLiteral(R"(", "localChangedAtUtc": null, "localSyncedHash": null})");
    const LocalDocumentMetadata metadata = LocalDocumentMetadata::fromJson(json);
    const QByteArray written = metadata.toJson();
    EXPECT_TRUE(written.contains(QByteArrayLiteral("\"serverChangedAtUtc\": \"") + text + '"'))
        << written.toStdString();
    EXPECT_EQ(LocalDocumentMetadata::fromJson(written), metadata) << written.toStdString();
  }
}

TEST(LocalDocumentMetadata, RejectsDamagedFiles) {
  // Empty text, broken JSON, a non-object, a string or fractional id, a missing documentId, an
  // unparseable instant and a non-string hash must each throw std::runtime_error. The input is
  // streamed so a failure names the case.
  for (const char* damaged : {"", "{", "[]", "null", R"({"tenantId": "1", "documentId": 2})",
                              R"({"tenantId": 1.5, "documentId": 2})", R"({"tenantId": 1})",
                              R"({"tenantId": 1, "documentId": 2, "serverChangedAtUtc": "yesterday"})",
                              R"({"tenantId": 1, "documentId": 2, "localSyncedHash": 17})"}) {
    EXPECT_THROW(LocalDocumentMetadata::fromJson(QByteArray(damaged)), std::runtime_error) << damaged;
  }
}

}  // namespace
}  // namespace velmora
