#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

// SHA-256 as lowercase hexadecimal text, as the working copies record it.
class FileHash {
 public:
  // The hash of a file's bytes, read in blocks (the file is never held whole in memory); none
  // when the file cannot be read to its end.
  static std::optional<QString> sha256OfFile(const QString& path);
  static QString sha256(const QByteArray& bytes);
};

}  // namespace velmora
