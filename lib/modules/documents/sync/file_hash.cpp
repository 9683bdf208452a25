#include "modules/documents/sync/file_hash.h"

#include <openssl/evp.h>

#include <QFile>
#include <memory>
#include <vector>

namespace velmora {

namespace {

struct FileHashCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using FileHashCtx = std::unique_ptr<EVP_MD_CTX, FileHashCtxDeleter>;

FileHashCtx fileHashStart() {
  FileHashCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return nullptr;
  return ctx;
}

std::optional<QString> fileHashFinish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) return std::nullopt;
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

}  // namespace

std::optional<QString> FileHash::sha256OfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  FileHashCtx ctx = fileHashStart();
  if (!ctx) return std::nullopt;
  constexpr qint64 kBlock = 1 << 20;
  std::vector<char> buffer(kBlock);
  for (;;) {
    const qint64 read = file.read(buffer.data(), kBlock);
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(read)) != 1) return std::nullopt;
  }
  return fileHashFinish(ctx.get());
}

QString FileHash::sha256(const QByteArray& bytes) {
  FileHashCtx ctx = fileHashStart();
  if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != 1) return {};
  return fileHashFinish(ctx.get()).value_or(QString());
}

}  // namespace velmora
