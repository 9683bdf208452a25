/*
 * Builds the holiday tab's content for the selected balance year. refresh reads the tenant, the
 * selected year, that year's balance, the holiday ranges and the required hours. While any of
 * these has failed or has no value yet, it switches the frame to its error or loading page;
 * otherwise it builds a summary card. The card holds a doughnut of taken, planned and
 * still-to-plan holiday with the remaining balance in its centre, a legend, the entitlement and
 * carryover lines, and the list of holiday periods. Hours become days through one
 * HolidayDayCalculator built for the balance year, so the summary and every period tile use the
 * same calculator.
 */
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_tab_figures.h"
#include "modules/worktime/models/holiday_day_calculator.h"
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_infra_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace F = WorktimeTabFigures;

namespace {
const IconGlyph kHolidayGlyph{0, IconFont::materialIcons, 0xEB3E, "beach_access"};
}

WorktimeHolidayTab::WorktimeHolidayTab(platform::ProviderContainer* container, QWidget* parent)
    : WorktimeTimeOffTab(QStringLiteral("worktimeHolidayTab"), container, parent) {
  start();
}

void WorktimeHolidayTab::refresh() {
  const int64_t tenant = watchTenant();
  // With no tenant (0) nothing is changed, and the frame keeps whatever page it shows.
  if (tenant == 0) return;
  const AppLocalizations& l10n = watchTexts();
  const auto year = binding().watch(selectedHolidayYearProvider(tenant));
  if (year.hasError()) {
    frame()->showError(l10n, year.errorText());
    return;
  }
  const ZoneTime* selected = year.valueOrNull();
  // A selected year with no error and no value counts as still loading.
  if (!selected) {
    frame()->showLoading();
    return;
  }
  const auto balance = binding().watch(
      yearBalanceByYearProvider(WorktimeTenantYear{tenant, AppTime::inAppZone(*selected).year()}));
  const auto ranges = binding().watch(holidayRangesProvider(WorktimeTenantDate{tenant, *selected}));
  const std::vector<RequiredHoursModel> required = binding().watch(requiredHoursProvider(tenant));
  // Errors are checked before absence, the balance's error before the ranges' one, and only the
  // first non-empty text is shown.
  for (const QString& error : {balance.hasError() ? balance.errorText() : QString(),
                               ranges.hasError() ? ranges.errorText() : QString()}) {
    if (!error.isEmpty()) {
      frame()->showError(l10n, error);
      return;
    }
  }
  if (!balance.valueOrNull() || !ranges.valueOrNull()) {
    frame()->showLoading();
    return;
  }
  const YearBalanceModel& yearBalance = *balance.valueOrNull();
  const std::vector<TimeOffRange>& periods = *ranges.valueOrNull();
  // Days are counted over one year from the balance year's own start date, with the required hours
  // as input. For example, a perYearDate of 1 April gives the period up to 1 April of the
  // following year.
  const HolidayDayCalculator calculator = HolidayDayCalculator::forPeriod(
      yearBalance.perYearDate, required, AppDate::addYears(yearBalance.perYearDate, 1));
  const F::HolidaySummary summary = F::holidaySummary(yearBalance, periods, calculator);

  const ColorScheme& scheme = currentTheme().colorScheme;
  const QString takenText = localizedText(l10n, "Genommen", "Taken", "Pris", "Preso");
  const QString plannedText = localizedText(l10n, "Geplant", "Planned", "Planifié", "Pianificato");
  const QString toPlanText = localizedText(l10n, "Zu planen", "To plan", "À planifier", "Da pianificare");
  std::vector<WorktimeDoughnut::Segment> segments;
  for (const F::ChartSegment& segment : summary.segments) {
    switch (segment.kind) {
      case F::SegmentKind::taken:
        segments.push_back({takenText, segment.value, QColor::fromRgba(*segment.color)});
        break;
      case F::SegmentKind::planned:
        segments.push_back({plannedText, segment.value, QColor::fromRgba(*segment.color)});
        break;
      case F::SegmentKind::toPlanEmpty: {
        // To-plan holiday that is not overdrawn is drawn in the surface colour at 40% opacity, so
        // it reads as empty room in the ring.
        QColor faint = scheme.surfaceContainerHighest;
        faint.setAlphaF(0.4f);
        segments.push_back({toPlanText, segment.value, faint});
        break;
      }
      default:
        // An overdrawn entitlement (remaining below 0) is drawn by its size.
        segments.push_back({toPlanText, std::abs(segment.value), scheme.surfaceContainerHighest});
        break;
    }
  }
  WorktimeCard* card =
      startSummary(QStringLiteral("worktimeHolidayContent"), QStringLiteral("worktimeHolidaySummary"),
                   segments, localizedText(l10n, "Saldo", "Balance", "Solde", "Saldo"));
  // Both centre figures share one colour, chosen by the sign of the remaining hours, so a
  // remaining of exactly 0 takes the non-negative colour.
  const QColor sign = worktimeSignColor(summary.remainingHours);
  remainingHours_ = addCentreFigure(AppTime::doubleHoursToFormatted(summary.remainingHours, true), 20,
                                    QFont::Bold, QStringLiteral("holidayRemainingHours"), sign);
  remainingDays_ = addCentreFigure(formatHolidayDays(summary.remainingDays), 16, QFont::DemiBold,
                                   QStringLiteral("holidayRemainingDays"), sign);
  auto* legend = new WorktimeWrapRow(card);
  legend->addItem(worktimeLegendItem(QColor::fromRgba(F::kTakenColor), takenText,
                                     formatHolidayHoursAndDays(summary.takenHours, summary.takenDays),
                                     legend));
  legend->addItem(worktimeLegendItem(QColor::fromRgba(F::kPlannedColor), plannedText,
                                     formatHolidayHoursAndDays(summary.plannedHours, summary.plannedDays),
                                     legend));
  card->column()->addWidget(legend);
  card->column()->addSpacing(16);
  // The entitlement line pairs the balance's required holiday hours with the day count from the
  // summary; the carryover line below does the same with the balance hours and carryover days.
  card->column()->addWidget(worktimeLabel(
      localizedText(l10n, "Anspruch", "Entitlement", "Droit", "Diritto") + QStringLiteral(": ") +
          formatHolidayHoursAndDays(yearBalance.requiredHolidayHours, summary.requiredDays),
      14, QFont::Normal, card, QStringLiteral("holidayEntitlement")));
  card->column()->addWidget(
      worktimeLabel(localizedText(l10n, "Übertrag aus Vorjahr", "Carryover from previous year",
                                  "Report de l'année précédente", "Riporto dall'anno precedente") +
                        QStringLiteral(": ") +
                        formatHolidayHoursAndDays(yearBalance.balanceHolidayHours, summary.carryOverDays),
                    14, QFont::Normal, card, QStringLiteral("holidayCarryOver")));
  // Each period tile shows its absence hours next to the days the same calculator counts for that
  // range. The last text is shown when there are no periods.
  finishWithPeriods(
      card, kHolidayGlyph, periods,
      [&](const TimeOffRange& range) {
        return formatHolidayHoursAndDays(range.totalAbsenceHours, calculator.daysForRange(range));
      },
      localizedText(l10n, "Keine Ferien erfasst.", "No holidays recorded.", "Aucune vacance enregistrée.",
                    "Nessuna ferie registrata."));
}

}  // namespace velmora
