/*
 * Chooses among texts written in four languages by the language of a text table, which is found
 * from the table's dynamic type. German is the result for any table that is none of the three
 * other classes.
 */
#include "core/utils/localized_text.h"

#include "core/generated/app_localizations_en.h"
#include "core/generated/app_localizations_fr.h"
#include "core/generated/app_localizations_it.h"

namespace velmora {

AppLanguage languageOf(const AppLocalizations& l10n) {
  // A failed dynamic_cast of a pointer yields null, so each test only asks whether the table is of
  // that class or derived from it.
  if (dynamic_cast<const AppLocalizationsIt*>(&l10n)) return AppLanguage::it;
  if (dynamic_cast<const AppLocalizationsFr*>(&l10n)) return AppLanguage::fr;
  if (dynamic_cast<const AppLocalizationsEn*>(&l10n)) return AppLanguage::en;
  return AppLanguage::de;
}

QString localizedText(const AppLocalizations& l10n, const QString& de, const QString& en, const QString& fr,
                      const QString& it) {
  switch (languageOf(l10n)) {
    case AppLanguage::it:
      return it;
    case AppLanguage::fr:
      return fr;
    case AppLanguage::en:
      return en;
    case AppLanguage::de:
      break;
  }
  return de;
}

// Only the chosen literal is converted from UTF-8.
QString localizedText(const AppLocalizations& l10n, const char* de, const char* en, const char* fr, const char* it) {
  return localizedText(languageOf(l10n), de, en, fr, it);
}

QString numericDatePattern(AppLanguage language) {
  switch (language) {
    case AppLanguage::en:
      // 9 June 2013 gives "6/9/2013" with this pattern.
      return QStringLiteral("M/d/yyyy");
    case AppLanguage::fr:
      return QStringLiteral("dd/MM/yyyy");
    case AppLanguage::it:
      return QStringLiteral("d/M/yyyy");
    case AppLanguage::de:
      break;
  }
  return QStringLiteral("dd.MM.yyyy");
}

QString localizedText(AppLanguage language, const char* de, const char* en, const char* fr, const char* it) {
  switch (language) {
    case AppLanguage::it:
      return QString::fromUtf8(it);
    case AppLanguage::fr:
      return QString::fromUtf8(fr);
    case AppLanguage::en:
      return QString::fromUtf8(en);
    case AppLanguage::de:
      break;
  }
  return QString::fromUtf8(de);
}

}  // namespace velmora
