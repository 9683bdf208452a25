/*
 * Applies the language rule in order. A picked locale is returned without any
 * AppLocalizations::isSupported check. Otherwise each preferred language name is parsed into a
 * QLocale and checked in turn, and German is returned when none passes. The one-argument form
 * reads QLocale::system().uiLanguages().
 */
#include "core/utils/app_locale_resolution.h"

namespace velmora {

QLocale resolveAppLocale(const std::optional<QLocale>& picked, const QStringList& preferredLanguages) {
  if (picked) return *picked;
  for (const QString& name : preferredLanguages) {
    const QLocale locale(name);
    if (AppLocalizations::isSupported(locale)) return locale;
  }
  return QLocale(QLocale::German);
}

QLocale resolveAppLocale(const std::optional<QLocale>& picked) {
  return resolveAppLocale(picked, QLocale::system().uiLanguages());
}

const AppLocalizations& appLocalizationsFor(const std::optional<QLocale>& picked,
                                            const QStringList& preferredLanguages) {
  return lookupAppLocalizations(resolveAppLocale(picked, preferredLanguages));
}

}  // namespace velmora
