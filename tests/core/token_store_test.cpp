/*
 * Checks the desktop token store, which keeps string values by key in one encrypted file inside a
 * temporary directory. The fixture opens store objects on that directory, reads the file's raw
 * bytes and decrypts them itself. It treats the first 16 bytes as the vector and the rest as
 * ciphertext under a base64 key. Tests write through one store object and read through a new one,
 * plant unreadable files while capturing standard output, and check how the factory picks the key
 * from the settings.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include "backend_access_test_support.h"

namespace velmora::test {
namespace {

class TokenStoreTest : public ::testing::Test {
 protected:
  // Every test works inside the temporary directory, so a failed creation stops the test before
  // any store is opened.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Each call makes a new store object on the same directory, so a second object can only see what
  // reached the file; the key defaults to the factory's default base64 key.
  std::unique_ptr<SecureStorageDesktop> open(const QString& key = SecureStorageFactory::defaultKeyBase64()) {
    return std::make_unique<SecureStorageDesktop>(key, dir_.path());
  }
  QString path() const { return dir_.filePath(QStringLiteral("session.secure.json.aes")); }
  // Gives an empty array when the file cannot be opened, for example before the first write.
  QByteArray bytes() const {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Decrypts without the store: bytes 0 to 15 are the vector and the rest is ciphertext, with the
  // key decoded from base64 to raw bytes; a 48-byte file gives a 16-byte vector and 32 bytes of
  // ciphertext.
  QJsonObject decryptFile(const QString& key = SecureStorageFactory::defaultKeyBase64()) const {
    const QByteArray b = bytes();
    const QByteArray plain =
        SecureStorageDesktop::decrypt(b.mid(16), QByteArray::fromBase64(key.toLatin1()), b.left(16));
    return QJsonDocument::fromJson(plain).object();
  }
  // Replaces the store's file with arbitrary bytes, so the next store opened has to load them.
  void writeRaw(const QByteArray& content) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }

  QTemporaryDir dir_;
};

TEST_F(TokenStoreTest, WritesSurviveANewStoreObjectInTheDocumentedFormat) {
  {
    auto store = open();
    EXPECT_FALSE(run(store->read("access_token")).has_value());  // no file: empty store
    run(store->write("access_token", "a.b.c"));
    run(store->write("installation_id", "inst-1"));
    run(store->write("refresh_token", "r-1"));
    // The removed key must be gone from the file, so only two entries are expected below.
    run(store->remove("refresh_token"));
  }
  const QByteArray b = bytes();
  // At least one 16-byte vector plus one 16-byte block of ciphertext.
  EXPECT_GE(b.size(), 32);
  // The ciphertext after the vector fills whole 16-byte blocks.
  EXPECT_EQ((b.size() - 16) % 16, 0);
  EXPECT_EQ(decryptFile(), (QJsonObject{{"access_token", "a.b.c"}, {"installation_id", "inst-1"}}));
  // No read or write bit for group or others may be set on the file.
  EXPECT_EQ(QFile(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                           QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());

  auto again = open();
  EXPECT_EQ(run(again->read("access_token")), QString("a.b.c"));
  EXPECT_EQ(run(again->read("access_token")), QString("a.b.c"));  // reading leaves the value in place
  EXPECT_EQ(run(again->read("installation_id")), QString("inst-1"));
  EXPECT_FALSE(run(again->read("refresh_token")).has_value());
}

TEST_F(TokenStoreTest, EveryWriteUsesAFreshVector) {
  auto store = open();
  run(store->write("k", "v"));
  const QByteArray first = bytes();
  run(store->write("k", "v"));
  const QByteArray second = bytes();
  // Writing the same content twice must still change the first 16 bytes, and so the whole file.
  EXPECT_NE(first.left(16), second.left(16));
  EXPECT_NE(first, second);
  EXPECT_EQ(decryptFile(), QJsonObject({{"k", "v"}}));
}

TEST_F(TokenStoreTest, UnreadableFilesReadAsEmptyWithTheirConsoleLine) {
  struct Case {
    const char* name;
    QByteArray content;
    const char* line;
  };
  QByteArray foreign;
  {
    // A store whose key is 32 'x' bytes writes a file that the default key cannot decrypt.
    auto other = open(QString::fromLatin1(QByteArray(32, 'x').toBase64()));
    run(other->write("access_token", "foreign"));
    foreign = bytes();
  }
  // One file too short to hold a vector and a block, and two files of a proper size whose
  // decryption fails.
  const Case cases[] = {
      {"too small", QByteArray(10, 'a'), "[SecureStorageDesktop] File too small, ignoring"},
      {"other key", foreign, "[SecureStorageDesktop][WARN] _ensureLoaded() failed: "},
      {"bad padding", QByteArray(16, 'i') + QByteArray(32, 'c'),
       "[SecureStorageDesktop][WARN] _ensureLoaded() failed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeRaw(c.content);
    auto store = open();
    // Output is captured only around the two reads, where the store loads its file.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(run(store->read("access_token")).has_value());
    EXPECT_FALSE(run(store->read("access_token")).has_value());  // read once only
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // The first and last match coincide only when the line appears once, so the file is loaded
    // once per store object.
    EXPECT_EQ(out.find(c.line), out.rfind(c.line)) << "line written more than once";
    // The next write replaces the unreadable file with what is known now.
    run(store->write("installation_id", "new"));
    EXPECT_EQ(decryptFile(), QJsonObject({{"installation_id", "new"}}));
  }
}

TEST_F(TokenStoreTest, TheKeyComesFromTheSettingWhenSetAndValid) {
  // The default key decodes to exactly 32 bytes.
  EXPECT_EQ(QByteArray::fromBase64(SecureStorageFactory::defaultKeyBase64().toLatin1()).size(), 32);
  QSettings settings;
  settings.setValue("security/token_store_key", "not base64 of 32 bytes");
  // A value that is not base64 of 32 bytes falls back to the default key.
  EXPECT_EQ(SecureStorageFactory::configuredKeyBase64(), SecureStorageFactory::defaultKeyBase64());
  const QString custom = QString::fromLatin1(QByteArray(32, 'k').toBase64());
  settings.setValue("security/token_store_key", custom);
  EXPECT_EQ(SecureStorageFactory::configuredKeyBase64(), custom);
  // QSettings keeps values beyond the test, so the setting is removed before the next test runs.
  settings.remove("security/token_store_key");
}

}  // namespace
}  // namespace velmora::test
