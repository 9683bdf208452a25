/*
 * Maps a file ending to one of a fixed set of icon asset paths, then loads that asset scaled to
 * the device's physical pixels. Each asset and pixel size is cached in the global QPixmapCache, so
 * repeated list rows reuse one scaled image.
 */
#include "modules/documents/presentation/widgets/file_type_icon.h"

#include <QPixmapCache>

namespace velmora {

QString FileTypeIcon::fromType(const QString& ending) {
  QString type = ending.trimmed();
  if (type.startsWith(QLatin1Char('.'))) type.remove(0, 1);
  type = type.toLower();
  const char* name = "file";
  if (type == QLatin1String("pdf"))
    name = "pdf";
  else if (type == QLatin1String("doc") || type == QLatin1String("docx"))
    name = "word";
  else if (type == QLatin1String("xls") || type == QLatin1String("xlsx"))
    name = "excel";
  else if (type == QLatin1String("csv"))
    name = "csv";
  else if (type == QLatin1String("jpg") || type == QLatin1String("jpeg") || type == QLatin1String("png") ||
           type == QLatin1String("gif"))
    name = "image";
  return QStringLiteral("assets/icons/filetypes/%1.png").arg(QLatin1String(name));
}

QPixmap FileTypeIcon::pixmap(const QString& ending, int size, qreal devicePixelRatio) {
  const QString asset = fromType(ending);
  // The physical edge length is never below 1. For example, size 16 at ratio 1.5 gives 24 pixels.
  const int pixels = qMax(1, qRound(size * devicePixelRatio));
  // The key holds both asset and physical size, so the same icon at another ratio is cached
  // separately.
  const QString key = QStringLiteral("velmora-filetype:%1@%2").arg(asset).arg(pixels);
  QPixmap scaled;
  if (QPixmapCache::find(key, &scaled)) return scaled;
  const QPixmap source(QStringLiteral(":/velmora/") + asset);
  // A missing resource yields a null pixmap, which is not cached.
  if (source.isNull()) return {};
  scaled = source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(devicePixelRatio);
  QPixmapCache::insert(key, scaled);
  return scaled;
}

}  // namespace velmora
