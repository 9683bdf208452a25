/*
 * Formats dashboard dates and times from ICU skeletons. A skeleton and a locale are turned into a
 * concrete pattern by ICU's DateTimePatternGenerator, cached per thread, and then passed with the
 * time to formatZoneTime.
 */
#include "features/dashboard/presentations/dashboard_texts.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <map>
#include <memory>

#include "core/generated/app_localizations.h"
#include "core/utils/icu_date_format.h"

namespace velmora::DashboardFormat {
namespace {

// Results are cached per thread under the pair (skeleton, locale), so each generator is created
// once per pair. A fallback is cached as well, so a failing locale is not tried again.
QString dashboardPatternFor(const QString& skeleton, const QString& locale) {
  thread_local std::map<std::pair<QString, QString>, QString> cache;
  if (const auto found = cache.find({skeleton, locale}); found != cache.end()) return found->second;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(locale.toUtf8().constData());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icuLocale, status));
  // The fallback is "HH:mm" for the "Hm" skeleton and "dd.MM.yyyy" for any other skeleton. It is
  // kept when the generator cannot be created or no best pattern is found.
  QString pattern = skeleton == QLatin1String("Hm") ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM.yyyy");
  if (U_SUCCESS(status)) {
    const icu::UnicodeString best =
        generator->getBestPattern(icu::UnicodeString(reinterpret_cast<const char16_t*>(skeleton.utf16()),
                                                     static_cast<int32_t>(skeleton.size())),
                                  status);
    if (U_SUCCESS(status)) pattern = QString(reinterpret_cast<const QChar*>(best.getBuffer()), best.length());
  }
  cache.emplace(std::make_pair(skeleton, locale), pattern);
  return pattern;
}

}  // namespace

QString localeOf(const AppLocalizations& l10n) {
  return l10n.localeName();
}

// The locale serves twice: it picks the pattern and it is passed on to formatZoneTime.
QString skeleton(const ZoneTime& dateTime, const QString& skeleton, const QString& locale) {
  return formatZoneTime(dateTime, dashboardPatternFor(skeleton, locale), locale);
}

}  // namespace velmora::DashboardFormat
