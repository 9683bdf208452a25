#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

#include "core/services/system/secure_storage/secure_storage_base.h"

namespace velmora {

// The token store of the desktop: one file "session.secure.json.aes" in the app-support folder,
// 16 random bytes of IV followed by AES-256-CBC (PKCS7) of the JSON object of all keys.
// The file is read once per store object; every change rewrites it whole, atomically and readable
// by the owner only.
class SecureStorageDesktop : public SecureStorageBase {
 public:
  // `keyBase64`: the 256-bit key as 44 characters of Base64. `folder`: where the file lives
  // (empty: the application-support folder).
  explicit SecureStorageDesktop(QString keyBase64, QString folder = {});

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

  static constexpr const char* kFileName = "session.secure.json.aes";
  QString filePath() const;

  // Encryption of the file format, exposed for tests of the format.
  static QByteArray encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv);
  static QByteArray decrypt(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv);

 private:
  void ensureLoaded();
  void flush();
  QString file() const;  // throws when the folder cannot be made
  QByteArray key() const;

  QString keyBase64_;
  QString folder_;
  QStringList order_;  // insertion order of the keys
  std::map<QString, QString> cache_;
  bool loaded_ = false;
};

}  // namespace velmora
