/*
 * Formats zone times through ICU. The wall-clock fields are turned into a millisecond count read
 * on a GMT calendar, so ICU prints them without applying any zone of its own.
 */
#include "core/utils/icu_date_format.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <utility>

#include "core/utils/civil_calendar.h"

namespace velmora {

namespace {

icu::UnicodeString toIcu(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::SimpleDateFormat* formatterFor(const QString& pattern, const QString& locale) {
  // Each thread keeps its own formatters, so no SimpleDateFormat is shared between threads. A
  // failed creation leaves the slot empty, and creation is tried again on the next call.
  thread_local std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> cache;
  auto& slot = cache[{pattern, locale}];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern),
                                                          icu::Locale(locale.toUtf8().constData()), status);
    if (U_FAILURE(status)) return nullptr;
    // Wall-clock fields counted as UTC, on the proleptic Gregorian calendar the rest of the
    // application counts in.
    const icu::Locale icuLocale(locale.toUtf8().constData());
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), icuLocale, status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setGregorianChange(-8.64e15, status);
    // adoptCalendar takes ownership, hence the release.
    format->adoptCalendar(calendar.release());
    slot = std::move(format);
  }
  return slot.get();
}

}  // namespace

QString formatZoneTime(const ZoneTime& dateTime, const QString& pattern, const QString& locale) {
  icu::SimpleDateFormat* format = formatterFor(pattern, locale);
  if (!format) return QString();
  const int64_t localMicros =
      dateTime.microsecondsSinceEpoch() + int64_t{dateTime.offsetFromUtcSeconds()} * civil::kMicrosPerSecond;
  icu::UnicodeString out;
  // UDate counts milliseconds. floorDiv keeps times before 1970 on the right millisecond, where
  // plain division would round toward zero.
  format->format(static_cast<UDate>(civil::floorDiv(localMicros, 1000)), out);
  return fromIcu(out);
}

}  // namespace velmora
