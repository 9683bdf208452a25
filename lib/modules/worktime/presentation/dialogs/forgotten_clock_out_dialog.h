#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/utils/time_of_day.h"
#include "core/utils/zone_time.h"
#include "modules/worktime/state/forgotten_clock_out_watch.h"

class QWidget;

namespace velmora {

class AppLocalizations;

// The latest end the question accepts: 23:59 of the start's day in the application zone.
ZoneTime forgottenClockOutLatestEnd(const ZoneTime& startUtc);
// The proposed end: start + 8 hours, at most the latest end.
ZoneTime forgottenClockOutProposal(const ZoneTime& startUtc);
// The chosen time on the start's day as an instant, or null when it is not after the start or
// after the latest end.
std::optional<ZoneTime> forgottenClockOutEnd(const ZoneTime& startUtc, TimeOfDay chosen);

// Asks for the actual end of a recording that began on an earlier day: discard it, or clock out
// at a time of its start day. Null when dismissed.
QCoro::Task<std::optional<ForgottenClockOutResult>> showForgottenClockOutDialog(QWidget* context, ZoneTime startUtc,
                                                                               const AppLocalizations& l10n);

}  // namespace velmora
