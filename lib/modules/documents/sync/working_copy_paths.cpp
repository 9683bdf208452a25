#include "modules/documents/sync/working_copy_paths.h"

#include "modules/documents/data/document_path_helper.h"

namespace velmora {

namespace {

// A file system allows 255 bytes; one stays free for the "_" a name may get after shortening.
constexpr int kWorkingCopyMaxNameBytes = 254;

// The longest start of `text` whose UTF-8 form fits in `maxBytes`, cut between whole characters
// (a surrogate pair stays together). One pass over the text: a name from the server may be a
// megabyte long.
QString workingCopyTruncateUtf8(const QString& text, int maxBytes) {
  qsizetype bytes = 0;
  qsizetype kept = 0;
  while (kept < text.size()) {
    const char16_t unit = text.at(kept).unicode();
    qsizetype units = 1;
    qsizetype size = 3;  // the rest of the basic plane, and a lone surrogate (written as U+FFFD)
    if (unit < 0x80) {
      size = 1;
    } else if (unit < 0x800) {
      size = 2;
    } else if (QChar::isHighSurrogate(unit) && kept + 1 < text.size() && text.at(kept + 1).isLowSurrogate()) {
      size = 4;
      units = 2;
    }
    if (bytes + size > maxBytes) break;
    bytes += size;
    kept += units;
  }
  return text.left(kept);
}

}  // namespace

QString WorkingCopyPaths::serverFolderName(bool isTestServer) {
  return isTestServer ? QStringLiteral("test") : QStringLiteral("prod");
}

QString WorkingCopyPaths::documentFileName(const std::optional<QString>& name, const std::optional<QString>& ending) {
  QString fileName = DocumentPathHelper::buildLocalFileName(name, ending);

  // The ending as the file name carries it (the name may already end with it, in its own case).
  QString cleanEnding = ending ? ending->trimmed() : QString();
  if (cleanEnding.startsWith(QLatin1Char('.'))) cleanEnding.remove(0, 1);
  cleanEnding = DocumentPathHelper::cleanNamePart(cleanEnding);
  const bool hasEnding = !cleanEnding.isEmpty() && fileName.size() > cleanEnding.size() + 1 &&
                         fileName.endsWith(QLatin1Char('.') + cleanEnding, Qt::CaseInsensitive);
  QString suffix = hasEnding ? fileName.right(cleanEnding.size() + 1) : QString();
  QString stem = fileName.left(fileName.size() - suffix.size());

  if (stem.toUtf8().size() + suffix.toUtf8().size() > kWorkingCopyMaxNameBytes) {
    // An absurd ending keeps at most half of the name's bytes.
    if (suffix.toUtf8().size() > kWorkingCopyMaxNameBytes / 2) suffix = workingCopyTruncateUtf8(suffix, kWorkingCopyMaxNameBytes / 2);
    stem = workingCopyTruncateUtf8(stem, kWorkingCopyMaxNameBytes - 1 - suffix.toUtf8().size()).trimmed();
    if (stem.isEmpty()) stem = QStringLiteral("document");
  }
  if (stem.startsWith(QLatin1Char('.')) || stem.startsWith(QLatin1Char('~'))) stem.prepend(QLatin1Char('_'));
  fileName = stem + suffix;
  if (fileName.compare(kMetadataFileName, Qt::CaseInsensitive) == 0) {
    fileName = suffix.isEmpty() ? fileName + QLatin1Char('_') : stem + QLatin1Char('_') + suffix;
  }
  if (isEditorScratchFile(fileName)) fileName += QLatin1Char('_');
  return fileName;
}

bool WorkingCopyPaths::isEditorScratchFile(const QString& fileName) {
  return fileName.startsWith(QLatin1Char('.')) || fileName.startsWith(QLatin1Char('~')) ||
         fileName.endsWith(QLatin1Char('~')) ||
         fileName.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive);
}

std::optional<int64_t> WorkingCopyPaths::documentIdFromFolderName(const QString& folderName) {
  if (!folderName.startsWith(kDocumentPrefix)) return std::nullopt;
  const QString rest = folderName.mid(kDocumentPrefix.size());
  // Digits only: "doc_+5", "doc_ 5" or "doc_0x5" are not document folders.
  if (rest.isEmpty()) return std::nullopt;
  for (QChar c : rest) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const qlonglong id = rest.toLongLong(&ok);
  if (!ok || id <= 0) return std::nullopt;
  return static_cast<int64_t>(id);
}

}  // namespace velmora
