#include "modules/documents/sync/working_copy_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora {

namespace {

constexpr int kMaxFileNameBytes = 255;

bool isForbiddenFileNameChar(QChar c) {
  switch (c.unicode()) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
  }
}

// Forbidden characters to "_", white-space runs to one blank, trimmed.
QString cleanSegment(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool pendingSpace = false;
  for (QChar c : text) {
    // Tabs and line breaks count as white space (collapsed), other control characters are replaced.
    if (c.isSpace()) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.isEmpty()) out += QLatin1Char(' ');
    pendingSpace = false;
    out += isForbiddenFileNameChar(c) ? QLatin1Char('_') : c;
  }
  return out;
}

// Drops whole characters from the end of `text` until its UTF-8 form fits in `maxBytes`.
QString truncateUtf8(QString text, int maxBytes) {
  while (!text.isEmpty() && text.toUtf8().size() > maxBytes) {
    text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
  }
  return text.trimmed();
}

}  // namespace

QString WorkingCopyPaths::getLocalDocumentsDirectory(const QString& appSupportDir) {
  const QString base =
      appSupportDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : appSupportDir;
  return base + QLatin1Char('/') + kRootFolderName;
}

QString WorkingCopyPaths::serverFolderName(bool isTestServer) {
  return isTestServer ? QStringLiteral("test") : QStringLiteral("prod");
}

QString WorkingCopyPaths::documentFileName(const std::optional<QString>& name, const std::optional<QString>& ending) {
  QString base = name ? cleanSegment(name->trimmed()) : QString();
  if (base.isEmpty()) base = QStringLiteral("document");

  QString ext = ending ? ending->trimmed() : QString();
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  ext = cleanSegment(ext);
  // An ending of dots only would turn "name" into "name..." or, with a blank name, "..".
  if (!ext.isEmpty() && ext.count(QLatin1Char('.')) == ext.size()) ext = QString(ext.size(), QLatin1Char('_'));

  // An absurdly long ending keeps at most half of one name's bytes.
  if (ext.toUtf8().size() > kMaxFileNameBytes / 2) ext = truncateUtf8(ext, kMaxFileNameBytes / 2);

  // The name keeps its own spelling of an ending it already has ("Bericht.PDF" stays).
  const bool hasEnding = !ext.isEmpty() && base.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive);
  const QString suffix = ext.isEmpty() ? QString() : hasEnding ? base.right(ext.size() + 1) : QString(QLatin1Char('.') + ext);
  QString stem = hasEnding ? base.left(base.size() - suffix.size()).trimmed() : base;
  stem = truncateUtf8(stem, kMaxFileNameBytes - suffix.toUtf8().size());
  if (stem.isEmpty()) stem = QStringLiteral("document");

  // "." and ".." (or any name of dots only) are not file names; hidden and lock-file names would
  // be skipped when the working copies are listed.
  if (stem.count(QLatin1Char('.')) == stem.size()) stem = QString(stem.size(), QLatin1Char('_'));
  if (stem.startsWith(QLatin1Char('.')) || stem.startsWith(QStringLiteral("~$"))) stem.prepend(QLatin1Char('_'));

  QString fileName = stem + suffix;
  if (fileName.compare(kMetadataFileName, Qt::CaseInsensitive) == 0) fileName = stem + QStringLiteral("_") + suffix;
  if (fileName.toUtf8().size() > kMaxFileNameBytes) fileName = truncateUtf8(fileName, kMaxFileNameBytes);
  return fileName;
}

bool WorkingCopyPaths::isDirectChild(const QString& directory, const QString& path) {
  const QString dir = QDir::cleanPath(QDir(directory).absolutePath());
  const QString full = QDir::cleanPath(QDir(directory).absoluteFilePath(path));
  if (!full.startsWith(dir + QLatin1Char('/'))) return false;
  const QString rest = full.mid(dir.size() + 1);
  return !rest.isEmpty() && !rest.contains(QLatin1Char('/')) && rest != QStringLiteral(".") &&
         rest != QStringLiteral("..");
}

std::optional<int64_t> WorkingCopyPaths::documentIdFromFolderName(const QString& folderName) {
  if (!folderName.startsWith(kDocumentPrefix)) return std::nullopt;
  const QString rest = folderName.mid(kDocumentPrefix.size());
  // Digits only: "doc_+5", "doc_ 5" or "doc_0x5" are not document folders.
  for (QChar c : rest) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const qlonglong id = rest.toLongLong(&ok);
  if (!ok || id <= 0) return std::nullopt;
  return static_cast<int64_t>(id);
}

}  // namespace velmora
