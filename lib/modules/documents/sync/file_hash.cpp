#include "modules/documents/sync/file_hash.h"

#include <openssl/evp.h>

#include <QFile>
#include <vector>

namespace velmora {

void Sha256Hasher::CtxDeleter::operator()(evp_md_ctx_st* ctx) const {
  EVP_MD_CTX_free(ctx);
}

Sha256Hasher::Sha256Hasher() : ctx_(EVP_MD_CTX_new()) {
  restart();
}

Sha256Hasher::~Sha256Hasher() = default;

bool Sha256Hasher::restart() {
  return ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
}

bool Sha256Hasher::add(const char* data, qint64 size) {
  if (size < 0) return false;
  return ctx_ && EVP_DigestUpdate(ctx_.get(), data, static_cast<size_t>(size)) == 1;
}

std::optional<QString> Sha256Hasher::finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx_ || EVP_DigestFinal_ex(ctx_.get(), digest, &length) != 1) return std::nullopt;
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

std::optional<QString> FileHash::sha256OfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  Sha256Hasher hasher;
  if (!hasher.restart()) return std::nullopt;
  constexpr qint64 kBlock = 1 << 20;
  std::vector<char> buffer(kBlock);
  for (;;) {
    const qint64 read = file.read(buffer.data(), kBlock);
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    if (!hasher.add(buffer.data(), read)) return std::nullopt;
  }
  return hasher.finish();
}

QString FileHash::sha256(const QByteArray& bytes) {
  Sha256Hasher hasher;
  if (!hasher.restart() || !hasher.add(bytes.constData(), bytes.size())) return {};
  return hasher.finish().value_or(QString());
}

}  // namespace velmora
