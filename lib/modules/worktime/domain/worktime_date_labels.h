#pragma once

#include <QString>

#include "core/utils/localized_text.h"
#include "core/utils/zone_time.h"

namespace velmora {

// Dates as the work-time screens write them. `locale` is an ICU locale name ("de_CH", "en").
namespace WorktimeDateLabels {

// The date by an ICU skeleton ("yMMMMEEEEd", "yMd"): the locale picks order and separators.
QString formatSkeleton(const ZoneTime& date, const QString& skeleton, const QString& locale);

// The day navigator: "<today>, <yMd>" on today, else the long form "yMMMMEEEEd".
QString dayLabel(const ZoneTime& date, const ZoneTime& now, const QString& todayWord, const QString& locale);
// The week navigator: "<week> dd.MM - dd.MM.yyyy" from Monday to Sunday of the date's week.
QString weekLabel(const ZoneTime& date, const QString& weekWord);
// The week action of the command bar: Monday " - " Sunday, each "yMd".
QString weekRangeLabel(const ZoneTime& date, const QString& locale);

}  // namespace WorktimeDateLabels

// Durations as the live capture shows them.
namespace WorktimeDurationText {

// "HH:MM:SS" (hours at least two digits; negative durations count as zero).
QString clock(Duration duration);
// "7:05 Stunden" ("7:05 hours", "7:05 heures", "7:05 ore"): whole minutes of the absolute duration.
QString hours(Duration duration, AppLanguage language = AppLanguage::de);
// "+7:05 Stunden", "-0:30 Stunden", "±0:00 Stunden" (the word in the language).
QString balance(Duration duration, AppLanguage language = AppLanguage::de);
// The dashboard card: "01:02" or, with seconds, "01:02:03"; negative durations count as zero.
QString card(Duration duration, bool withSeconds);

}  // namespace WorktimeDurationText

}  // namespace velmora
