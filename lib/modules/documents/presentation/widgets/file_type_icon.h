#pragma once

#include <QPixmap>
#include <QString>

namespace velmora {

// The icon of a document's type in the lists, chosen by its file ending.
class FileTypeIcon {
 public:
  // The icon's asset for `ending`, compared trimmed, without one leading "." and in lower case:
  // "pdf" → "assets/icons/filetypes/pdf.png", "doc"/"docx" → word, "xls"/"xlsx" → excel, "csv",
  // "jpg"/"jpeg"/"png"/"gif" → image, anything else → "assets/icons/filetypes/file.png".
  static QString fromType(const QString& ending);
  // The icon of `ending` at `size` logical pixels for a device with `devicePixelRatio`.
  static QPixmap pixmap(const QString& ending, int size, qreal devicePixelRatio = 1.0);
};

}  // namespace velmora
