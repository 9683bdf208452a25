#pragma once

#include <QString>

#include "core/utils/localized_text.h"
#include "core/utils/zone_time.h"

namespace velmora {

// A text of the dashboard in the table's language, written inline in four languages.
inline QString dashboardText(const AppLocalizations& l10n, const char* de, const char* en, const char* fr,
                             const char* it) {
  return localizedText(l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                       QString::fromUtf8(it));
}

namespace DashboardFormat {
// The ICU locale of the text table ("de", "en", "fr", "it").
QString localeOf(const AppLocalizations& l10n);
// The date (or time) by an ICU skeleton ("yMd", "Hm"): the locale picks order and separators.
QString skeleton(const ZoneTime& dateTime, const QString& skeleton, const QString& locale);
}  // namespace DashboardFormat

}  // namespace velmora
