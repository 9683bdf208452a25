/*
 * Turns dates and durations into the text the work-time screens show. Date labels ask ICU's
 * pattern generator for the locale's best pattern for a skeleton, keep that pattern in a
 * per-thread cache keyed by skeleton and locale, and pass it to formatZoneTime. Week labels first
 * step back from the date to its Monday and forward six days to its Sunday. Duration texts cut a
 * duration to whole seconds or minutes and split it into padded fields.
 */
#include "modules/worktime/domain/worktime_date_labels.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <map>
#include <memory>

#include "core/utils/app_date.h"
#include "core/utils/icu_date_format.h"

namespace velmora {

namespace {

// Copies ICU's UTF-16 buffer into a QString; both use 16-bit code units, so length() counts the
// same units on both sides.
QString labelsFromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The cache is thread_local, so threads never share or lock it; each thread fills its own on first
// use.
QString labelPatternFor(const QString& skeleton, const QString& locale) {
  thread_local std::map<std::pair<QString, QString>, QString> cache;
  auto found = cache.find({skeleton, locale});
  if (found != cache.end()) return found->second;
  // status carries through both ICU calls: getBestPattern runs only if the generator was created,
  // so a failed createInstance is never dereferenced.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(locale.toUtf8().constData());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icuLocale, status));
  // Fallback used when either ICU step fails; it is cached like a real result, so a failing
  // skeleton and locale pair is not asked again on this thread.
  QString pattern = QStringLiteral("dd.MM.yyyy");
  if (U_SUCCESS(status)) {
    const icu::UnicodeString best =
        generator->getBestPattern(icu::UnicodeString(reinterpret_cast<const char16_t*>(skeleton.utf16()),
                                                     static_cast<int32_t>(skeleton.size())),
                                  status);
    if (U_SUCCESS(status)) pattern = labelsFromIcu(best);
  }
  cache.emplace(std::make_pair(skeleton, locale), pattern);
  return pattern;
}

// Pads to at least two digits but never truncates, e.g. 7 gives "07" and 123 stays "123".
QString labelTwoDigits(int64_t value) {
  return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

namespace WorktimeDateLabels {

QString formatSkeleton(const ZoneTime& date, const QString& skeleton, const QString& locale) {
  return formatZoneTime(date, labelPatternFor(skeleton, locale), locale);
}

QString dayLabel(const ZoneTime& date, const ZoneTime& now, const QString& todayWord, const QString& locale) {
  if (AppDate::isSameDay(date, now))
    return todayWord + QStringLiteral(", ") + formatSkeleton(date, QStringLiteral("yMd"), locale);
  return formatSkeleton(date, QStringLiteral("yMMMMEEEEd"), locale);
}

QString weekLabel(const ZoneTime& date, const QString& weekWord) {
  // With weekday() counting Monday as 1, as the Monday-to-Sunday label needs, a Thursday (4) steps
  // back three days and a Monday stays put.
  const ZoneTime monday = AppDate::addDays(date, -(date.weekday() - 1));
  const ZoneTime sunday = AppDate::addDays(monday, 6);
  // The week navigator always uses the fixed "de" patterns, whatever the user's locale;
  // weekRangeLabel below is the locale-aware form.
  return weekWord + QLatin1Char(' ') + formatZoneTime(monday, QStringLiteral("dd.MM"), QStringLiteral("de")) +
         QStringLiteral(" - ") + formatZoneTime(sunday, QStringLiteral("dd.MM.yyyy"), QStringLiteral("de"));
}

QString weekRangeLabel(const ZoneTime& date, const QString& locale) {
  const ZoneTime monday = AppDate::addDays(date, -(date.weekday() - 1));
  const ZoneTime sunday = AppDate::addDays(monday, 6);
  return formatSkeleton(monday, QStringLiteral("yMd"), locale) + QStringLiteral(" - ") +
         formatSkeleton(sunday, QStringLiteral("yMd"), locale);
}

}  // namespace WorktimeDateLabels

namespace WorktimeDurationText {

QString clock(Duration duration) {
  // Negative durations become 0 and hours do not wrap at 24, e.g. 3725 s gives "01:02:05" and
  // 90000 s gives "25:00:00".
  const int64_t total =
      std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  return labelTwoDigits(total / 3600) + QLatin1Char(':') + labelTwoDigits(total / 60 % 60) +
         QLatin1Char(':') + labelTwoDigits(total % 60);
}

QString hours(Duration duration, AppLanguage language) {
  // Minutes are truncated toward zero and the sign is dropped, e.g. 425 min gives "7:05" and -30
  // min gives "0:30"; hours are not zero-padded.
  int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  if (minutes < 0) minutes = -minutes;
  QString word = QStringLiteral(" Stunden");
  // German is the starting word, so AppLanguage::de needs no change.
  switch (language) {
    case AppLanguage::en:
      word = QStringLiteral(" hours");
      break;
    case AppLanguage::fr:
      word = QStringLiteral(" heures");
      break;
    case AppLanguage::it:
      word = QStringLiteral(" ore");
      break;
    case AppLanguage::de:
      break;
  }
  return QString::number(minutes / 60) + QLatin1Char(':') + labelTwoDigits(minutes % 60) + word;
}

QString balance(Duration duration, AppLanguage language) {
  // The sign is taken from the exact duration while the digits use whole minutes, so -30 s shows
  // "-0:00" and only an exact zero shows "±".
  const QString sign = duration > Duration::zero()   ? QStringLiteral("+")
                       : duration < Duration::zero() ? QStringLiteral("-")
                                                     : QStringLiteral("\u00b1");
  return sign + hours(duration, language);
}

QString card(Duration duration, bool withSeconds) {
  // Same field arithmetic as clock(): 3723 s gives "01:02", or "01:02:03" with seconds.
  const int64_t total =
      std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  QString text = labelTwoDigits(total / 3600) + QLatin1Char(':') + labelTwoDigits(total / 60 % 60);
  if (withSeconds) text += QLatin1Char(':') + labelTwoDigits(total % 60);
  return text;
}

}  // namespace WorktimeDurationText

}  // namespace velmora
