/*
 * Keeps string secrets in one encrypted file, loaded into an in-memory map on the first read,
 * write or remove and not again for the same object. The file is a 16-byte IV followed by
 * AES-256-CBC of a compact JSON object. order_ records keys in first-insertion order, and each
 * flush writes them in that order. Every write and remove changes the map, then rewrites the whole
 * file under a fresh random IV. Errors derived from std::exception are printed and swallowed by
 * read, write and remove; a failed load leaves an empty store.
 */
#include "core/services/system/secure_storage/secure_storage_desktop.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace velmora {
namespace {

void consoleLine(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

QString errorText(const std::exception& e) {
  return QString::fromUtf8(e.what());
}

// Frees the context on every exit from runCipher, including each throw.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

QByteArray runCipher(bool encrypt, const QByteArray& input, const QByteArray& key, const QByteArray& iv) {
  if (key.size() != 32) throw std::runtime_error("invalid key length");
  if (iv.size() != 16) throw std::runtime_error("invalid IV length");
  CipherCtx c;
  if (!c.ctx) throw std::runtime_error("cipher context unavailable");
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
  if (EVP_CipherInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
    throw std::runtime_error("cipher init failed");
  }
  // CBC padding adds at most one 16-byte block, so 32 spare bytes always suffice; for example, 20
  // input bytes encrypt to 32.
  QByteArray out(input.size() + 32, Qt::Uninitialized);
  int len = 0;
  int total = 0;
  if (EVP_CipherUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                       reinterpret_cast<const unsigned char*>(input.constData()),
                       static_cast<int>(input.size())) != 1) {
    throw std::runtime_error("cipher update failed");
  }
  total = len;
  // On encryption this adds the padding; on decryption it checks and strips it, which is where a
  // wrong key or damaged file shows.
  if (EVP_CipherFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1) {
    throw std::runtime_error(encrypt ? "encryption failed" : "Invalid or corrupted pad block");
  }
  total += len;
  // Shrinks to the bytes actually produced.
  out.resize(total);
  return out;
}

}  // namespace

SecureStorageDesktop::SecureStorageDesktop(QString keyBase64, QString folder)
    : keyBase64_(std::move(keyBase64)), folder_(std::move(folder)) {}

QByteArray SecureStorageDesktop::encrypt(const QByteArray& plain, const QByteArray& key,
                                         const QByteArray& iv) {
  return runCipher(true, plain, key, iv);
}

QByteArray SecureStorageDesktop::decrypt(const QByteArray& cipher, const QByteArray& key,
                                         const QByteArray& iv) {
  return runCipher(false, cipher, key, iv);
}

QByteArray SecureStorageDesktop::key() const {
  // Decoded on every use; any length other than 32 bytes throws.
  const QByteArray k = QByteArray::fromBase64(keyBase64_.toLatin1());
  if (k.size() != 32) throw std::runtime_error("token store key is not 256 bits");
  return k;
}

QString SecureStorageDesktop::file() const {
  QString dir =
      folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder_;
  if (dir.isEmpty() || !QDir().mkpath(dir)) {
    throw std::runtime_error("application-support folder unavailable");
  }
  return QDir(dir).filePath(QString::fromLatin1(kFileName));
}

// Swallows the folder error and returns an empty string instead.
QString SecureStorageDesktop::filePath() const {
  try {
    return file();
  } catch (const std::exception&) {
    return {};
  }
}

// A folder failure is rethrown with loaded_ still false, so the next call tries again. Any later
// failure clears both maps and still marks the store loaded.
void SecureStorageDesktop::ensureLoaded() {
  if (loaded_) return;
  QString path;
  try {
    path = file();
  } catch (const std::exception& e) {
    consoleLine(QStringLiteral("[SecureStorageDesktop][ERROR] getFile() failed: ") + errorText(e) +
                QStringLiteral("\n"));
    throw;
  }
  try {
    QFile f(path);
    // A missing file means an empty store.
    if (!f.exists()) {
      loaded_ = true;
      return;
    }
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open token file");
    const QByteArray bytes = f.readAll();
    // Fewer than 16 bytes cannot hold the IV, so the file is treated as empty.
    if (bytes.size() < 16) {
      consoleLine(QStringLiteral("[SecureStorageDesktop] File too small, ignoring"));
      loaded_ = true;
      return;
    }
    // The first 16 bytes are the IV and the rest is the ciphertext.
    const QByteArray plain = decrypt(bytes.mid(16), key(), bytes.left(16));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
      throw std::runtime_error(("FormatException: " + parseError.errorString()).toStdString());
    }
    if (doc.isObject()) {
      const QJsonObject obj = doc.object();
      for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        QString text;
        // Non-string values become text: null gives "", true gives "true", 1.5 gives "1.5" (17
        // significant digits at most), and arrays or objects give compact JSON.
        if (v.isString())
          text = v.toString();
        else if (v.isNull() || v.isUndefined())
          text.clear();
        else if (v.isBool())
          text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isDouble())
          text = QString::number(v.toDouble(), 'g', 17);
        else
          text = QString::fromUtf8(
              QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
                  .toJson(QJsonDocument::Compact));
        if (!cache_.count(it.key())) order_ << it.key();
        cache_[it.key()] = text;
      }
    }
  } catch (const std::exception& e) {
    consoleLine(QStringLiteral("[SecureStorageDesktop][WARN] _ensureLoaded() failed: ") + errorText(e) +
                QStringLiteral("\n"));
    cache_.clear();
    order_.clear();
  }
  loaded_ = true;
}

void SecureStorageDesktop::flush() {
  try {
    QJsonObject obj;
    // order_ and cache_ always hold the same keys, so at() finds each one.
    for (const auto& k : order_) obj.insert(k, cache_.at(k));
    const QByteArray plain = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    QByteArray iv(16, Qt::Uninitialized);
    // A fresh IV for every flush, so equal contents never produce equal files.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16) != 1) {
      throw std::runtime_error("no random bytes for the IV");
    }
    const QByteArray cipher = encrypt(plain, key(), iv);
    QSaveFile out(file());
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot open token file for writing");
    // Only the owner may read or write the file.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(iv) != 16 || out.write(cipher) != cipher.size()) {
      out.cancelWriting();
      throw std::runtime_error("cannot write token file");
    }
    // The old file is replaced only when every byte was written.
    if (!out.commit()) throw std::runtime_error("cannot replace token file");
  } catch (const std::exception& e) {
    consoleLine(QStringLiteral("[SecureStorageDesktop][ERROR] _flush() failed: ") + errorText(e) +
                QStringLiteral("\n"));
    // Rethrown so the calling write or remove logs it too.
    throw;
  }
}

// A missing key and a failed load both yield none.
QCoro::Task<std::optional<QString>> SecureStorageDesktop::read(QString key) {
  try {
    ensureLoaded();
    auto it = cache_.find(key);
    if (it == cache_.end()) co_return std::nullopt;
    // A copy: returning the cached value itself would move it out of the cache.
    std::optional<QString> value = it->second;
    co_return value;
  } catch (const std::exception& e) {
    consoleLine(QStringLiteral("[SecureStorageDesktop][ERROR] read(") + key + QStringLiteral(") failed: ") +
                errorText(e) + QStringLiteral("\n"));
  }
  co_return std::nullopt;
}

QCoro::Task<void> SecureStorageDesktop::write(QString key, QString value) {
  try {
    ensureLoaded();
    // A new key goes to the end of order_; an existing key keeps its place.
    if (!cache_.count(key)) order_ << key;
    cache_[key] = value;
    // If flush throws, the map keeps the change, so later reads in this object see it even though
    // the file does not.
    flush();
  } catch (const std::exception& e) {
    consoleLine(QStringLiteral("[SecureStorageDesktop][ERROR] write(") + key + QStringLiteral(") failed: ") +
                errorText(e) + QStringLiteral("\n"));
  }
  co_return;
}

QCoro::Task<void> SecureStorageDesktop::remove(QString key) {
  try {
    ensureLoaded();
    cache_.erase(key);
    order_.removeAll(key);
    flush();
  } catch (const std::exception& e) {
    consoleLine(QStringLiteral("[SecureStorageDesktop][ERROR] delete(") + key + QStringLiteral(") failed: ") +
                errorText(e) + QStringLiteral("\n"));
  }
  co_return;
}

}  // namespace velmora
