#include "shared/theme/app_fonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace velmora {

namespace {

struct LoadedFonts {
  bool ok = true;
  QString material;
};

QString load(const QString& file, bool& ok) {
  // The bundled fonts are stored uncompressed in the library, which stays loaded: the database
  // reads them where they are instead of a copy.
  const QResource resource(QStringLiteral(":/velmora/fonts/") + file);
  if (!resource.isValid()) {
    ok = false;
    return {};
  }
  const QByteArray data =
      resource.compressionAlgorithm() == QResource::NoCompression
          ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size()))
          : resource.uncompressedData();
  const int id = QFontDatabase::addApplicationFontFromData(data);
  if (id < 0) {
    ok = false;
    return {};
  }
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.first();
}

const LoadedFonts& fonts() {
  static const LoadedFonts loaded = [] {
    LoadedFonts f;
    for (const char* file : {"Roboto-Light.ttf", "Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf",
                             "Roboto-Italic.ttf"}) {
      load(QString::fromLatin1(file), f.ok);
    }
    f.material = load(QStringLiteral("MaterialIcons-Regular.ttf"), f.ok);
    return f;
  }();
  return loaded;
}

// The community icon font holds some 7,000 glyphs, each of which the font database reads when the
// font is registered, and few pages draw one of its icons: it is registered when first asked for.
const QString& communityFamily() {
  static const QString family = [] {
    bool ok = true;
    return load(QStringLiteral("materialdesignicons-webfont.ttf"), ok);
  }();
  return family;
}

}  // namespace

bool AppFonts::ensureLoaded() { return fonts().ok; }

QString AppFonts::textFamily() { return QStringLiteral("Roboto"); }

QFont AppFonts::scaled(QFont font, qreal factor) {
  if (font.pixelSize() > 0) {
    font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
  } else if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  return font;
}

QString AppFonts::materialIconsFamily() {
  const QString& f = fonts().material;
  return f.isEmpty() ? QStringLiteral("Material Icons") : f;
}

QString AppFonts::communityIconsFamily() {
  const QString& f = communityFamily();
  return f.isEmpty() ? QStringLiteral("Material Design Icons") : f;
}

}  // namespace velmora
