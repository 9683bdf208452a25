#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

struct evp_md_ctx_st;

namespace velmora {

// SHA-256 fed piece by piece (for bytes that are hashed while they pass by).
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;

  // Forgets everything added so far; false when the hash cannot be set up.
  bool restart();
  bool add(const char* data, qint64 size);
  // The hash of everything added since the last restart, as lowercase hexadecimal text; add
  // nothing more until the next restart.
  std::optional<QString> finish();

 private:
  struct CtxDeleter {
    void operator()(evp_md_ctx_st* ctx) const;
  };
  std::unique_ptr<evp_md_ctx_st, CtxDeleter> ctx_;
};

// SHA-256 as lowercase hexadecimal text, as the working copies record it.
class FileHash {
 public:
  // The hash of a file's bytes, read in blocks (the file is never held whole in memory); none
  // when the file cannot be read to its end.
  static std::optional<QString> sha256OfFile(const QString& path);
  static QString sha256(const QByteArray& bytes);
};

}  // namespace velmora
