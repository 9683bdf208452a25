#pragma once

#include <QString>

#include "core/generated/app_localizations.h"

namespace velmora {

enum class AppLanguage { de, en, fr, it };

// The language of a text table, told by its class: Italian, French, English, anything else German.
AppLanguage languageOf(const AppLocalizations& l10n);

// The convention for texts written inline in four languages: the one of the table's language.
QString localizedText(const AppLocalizations& l10n, const QString& de, const QString& en, const QString& fr,
                      const QString& it);
// The same for texts given as UTF-8 literals.
QString localizedText(const AppLocalizations& l10n, const char* de, const char* en, const char* fr, const char* it);
// The same for code that knows its language rather than a text table.
QString localizedText(AppLanguage language, const char* de, const char* en, const char* fr, const char* it);

// The one numeric date of a language, for every list and detail that shows a date by itself:
// "17.10.2012" and "09.06.2013" in German, "10/17/2012" in English, "17/10/2012" in French and
// "17/10/2012" in Italian.
QString numericDatePattern(AppLanguage language);

}  // namespace velmora
