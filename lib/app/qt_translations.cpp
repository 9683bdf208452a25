/*
 * Installs Qt's own translation file for the interface language in place of the one installed
 * before. Two function-local statics hold the state: the translator now installed and the language
 * last asked for. `follow` compares against the language last asked for, so repeated calls with
 * the same language do nothing. `installedLanguage` reads the installed translator.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "core/logging/app_logger.h"

namespace velmora {

namespace {

// A QPointer reads as null once the translator it points to is destroyed, for example together
// with the application that parents it.
QPointer<QTranslator>& installed() {
  static QPointer<QTranslator> translator;
  return translator;
}

// The language asked for last, also when its file could not be loaded (so it is tried once).
QString& followed() {
  // "-" differs from every value `translatedLanguage` returns, including the empty one, so the
  // first call always runs, even for English.
  static QString language = QStringLiteral("-");
  return language;
}

// Any language other than these three yields an empty code, which stands for Qt's built-in English
// texts.
QString translatedLanguage(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::German: return QStringLiteral("de");
    case QLocale::French: return QStringLiteral("fr");
    case QLocale::Italian: return QStringLiteral("it");
    default: return {};
  }
}

}  // namespace

void QtTranslations::follow(const QLocale& locale) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application, `followed()` is not updated, so a later call with the same locale
  // tries again.
  if (!app) return;
  const QString language = translatedLanguage(locale);
  if (language == followed()) return;
  // Recorded before loading, so a file that fails to load is not tried again for the same
  // language.
  followed() = language;
  if (QTranslator* old = installed()) {
    QCoreApplication::removeTranslator(old);
    old->deleteLater();
    installed() = nullptr;
  }
  if (language.isEmpty()) return;
  // Parented to the application, so a translator that is never replaced is destroyed with it.
  auto* translator = new QTranslator(app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_") + language, folder)) {
    delete translator;
    AppLogger::warning(QStringLiteral("Qt's translation is missing"),
                       {.data = {{QStringLiteral("language"), language}, {QStringLiteral("folder"), folder}},
                        .source = QStringLiteral("QtTranslations")});
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed() = translator;
}

QString QtTranslations::installedLanguage() {
  QTranslator* translator = installed();
  // The translator's language is cut to its first two letters, for example "de_CH" to "de".
  return translator ? translator->language().left(2) : QString();
}

}  // namespace velmora
