/*
 * Turns document names and paths into file names and paths for local storage. cleanNamePart is the
 * common cleaning step: buildLocalFileName runs it over both name and ending, and childPath checks
 * that a joined name stays directly in its folder. The other functions split names, take the last
 * path segment, give the local documents root and recognise desktop metadata files.
 */
#include "modules/documents/data/document_path_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {
namespace {

// Characters that no file name of ours holds: separators and what Windows forbids.
bool docPathIsForbidden(QChar c) {
  switch (c.unicode()) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

bool docPathOnlyDots(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c != QLatin1Char('.')) return false;
  return true;
}

}  // namespace

std::pair<QString, QString> DocumentPathHelper::splitFileName(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // dot <= 0 covers both no dot (-1) and a leading dot (0); a trailing dot, as in "a.", gives
  // ("a", "").
  if (dot <= 0) return {fileName, QString()};
  return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString DocumentPathHelper::fileNameFromPath(const QString& path) {
  // SkipEmptyParts makes trailing or doubled slashes harmless: "a/b/" gives "b". Backslashes are
  // not separators here.
  const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return segments.isEmpty() ? QString() : segments.last();
}

QString DocumentPathHelper::cleanNamePart(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool inSpace = false;
  for (QChar c : text) {
    if (docPathIsForbidden(c)) {
      out += QLatin1Char('_');
      // A forbidden character ends a run of white space, so "a \t/ b" becomes "a _ b".
      inSpace = false;
    } else if (c.isSpace()) {
      if (!inSpace) out += QLatin1Char(' ');
      inSpace = true;
    } else if (c.category() == QChar::Other_Control) {
      out += QLatin1Char('_');
      inSpace = false;
    } else {
      out += c;
      inSpace = false;
    }
  }
  out = out.trimmed();
  // fill keeps the length: ".." becomes "__".
  if (docPathOnlyDots(out)) out.fill(QLatin1Char('_'));
  return out;
}

QString DocumentPathHelper::buildLocalFileName(const std::optional<QString>& name,
                                               const std::optional<QString>& ending) {
  QString base = name ? name->trimmed() : QString();
  if (base.isEmpty()) base = QStringLiteral("document");
  base = cleanNamePart(base);
  if (base.isEmpty()) base = QStringLiteral("document");

  QString suffix = ending ? ending->trimmed() : QString();
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  suffix = cleanNamePart(suffix);
  if (suffix.isEmpty()) return base;
  // Example: name "Report.PDF" with ending ".pdf" gives "Report.PDF", not "Report.PDF.pdf".
  if (base.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) return base;
  return base + QLatin1Char('.') + suffix;
}

std::optional<QString> DocumentPathHelper::childPath(const QString& folder, const QString& fileName) {
  if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
    return std::nullopt;
  for (QChar c : fileName) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
      return std::nullopt;
  }
  const QString cleanFolder = QDir::cleanPath(folder);
  const QString path = QDir::cleanPath(cleanFolder + QLatin1Char('/') + fileName);
  // cleanPath folds "." and ".." segments, and the joined path is accepted only when its parent is
  // exactly the cleaned folder.
  if (QDir::cleanPath(QFileInfo(path).path()) != cleanFolder) return std::nullopt;
  return path;
}

QString DocumentPathHelper::getLocalDocumentsDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/LocalDocuments");
}

bool DocumentPathHelper::shouldSkipSystemFile(const QString& fileName) {
  // Lowering the case once makes every comparison case-insensitive, so "Thumbs.db" is skipped too.
  const QString lower = fileName.toLower();
  return lower == QLatin1String(".ds_store") || lower == QLatin1String("thumbs.db") ||
         lower == QLatin1String("desktop.ini") || lower.startsWith(QLatin1String("._"));
}

}  // namespace velmora
