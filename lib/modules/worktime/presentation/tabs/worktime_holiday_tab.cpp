#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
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
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeHolidayTab"));
  frame_ = WorktimeTabFrame::fill(this);
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { binding_.rebuild(); });
  binding_.rebuild();
}

void WorktimeHolidayTab::refresh() {
  const int64_t tenant = watchActiveTenantId(binding_);
  if (tenant == 0) {
    frame_->showLoading();
    return;
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  (void)binding_.watch(appLocaleProvider);
  const auto year = binding_.watch(selectedHolidayYearProvider(tenant));
  if (year.hasError()) {
    frame_->showError(l10n, year.errorText());
    return;
  }
  const ZoneTime* selected = year.valueOrNull();
  if (!selected) {
    frame_->showLoading();
    return;
  }
  const auto balance = binding_.watch(
      yearBalanceByYearProvider(WorktimeTenantYear{tenant, AppTime::inAppZone(*selected).year()}));
  const auto ranges = binding_.watch(holidayRangesProvider(WorktimeTenantDate{tenant, *selected}));
  const std::vector<RequiredHoursModel> required = binding_.watch(requiredHoursProvider(tenant));
  for (const QString& error : {balance.hasError() ? balance.errorText() : QString(),
                               ranges.hasError() ? ranges.errorText() : QString()}) {
    if (!error.isEmpty()) {
      frame_->showError(l10n, error);
      return;
    }
  }
  if (!balance.valueOrNull() || !ranges.valueOrNull()) {
    frame_->showLoading();
    return;
  }
  const YearBalanceModel& yearBalance = *balance.valueOrNull();
  const std::vector<TimeOffRange>& periods = *ranges.valueOrNull();
  const HolidayDayCalculator calculator = HolidayDayCalculator::forPeriod(
      yearBalance.perYearDate, required, AppDate::addYears(yearBalance.perYearDate, 1));
  const F::HolidaySummary summary = F::holidaySummary(yearBalance, periods, calculator);

  auto* column =
      frame_->startContent(built_, QStringLiteral("worktimeHolidayContent"), QMargins(16, 12, 16, 0));

  const ColorScheme& scheme = currentTheme().colorScheme;
  const QString takenText = localizedText(l10n, "Genommen", "Taken", "Pris", "Preso");
  const QString plannedText = localizedText(l10n, "Geplant", "Planned", "Planifié", "Pianificato");
  const QString toPlanText = localizedText(l10n, "Zu planen", "To plan", "À planifier", "Da pianificare");
  auto* card = new WorktimeCard(16, built_);
  card->setObjectName(QStringLiteral("worktimeHolidaySummary"));
  doughnut_ = new WorktimeDoughnut(0.70, 260, card);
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
  doughnut_->setSegments(segments);
  const QColor sign = worktimeSignColor(summary.remainingHours);
  doughnut_->centre()->addWidget(
      worktimeLabel(localizedText(l10n, "Saldo", "Balance", "Solde", "Saldo"), 12, QFont::Normal, doughnut_),
      0, Qt::AlignCenter);
  remainingHours_ = worktimeLabel(AppTime::doubleHoursToFormatted(summary.remainingHours, true), 20,
                                  QFont::Bold, doughnut_, QStringLiteral("holidayRemainingHours"));
  setLabelColor(remainingHours_, sign);
  doughnut_->centre()->addWidget(remainingHours_, 0, Qt::AlignCenter);
  remainingDays_ = worktimeLabel(formatHolidayDays(summary.remainingDays), 16, QFont::DemiBold, doughnut_,
                                 QStringLiteral("holidayRemainingDays"));
  setLabelColor(remainingDays_, sign);
  doughnut_->centre()->addWidget(remainingDays_, 0, Qt::AlignCenter);
  card->column()->addWidget(doughnut_);
  card->column()->addSpacing(12);
  auto* legend = new WorktimeWrapRow(card);
  legend->addItem(worktimeLegendItem(QColor::fromRgba(F::kTakenColor), takenText,
                                     formatHolidayHoursAndDays(summary.takenHours, summary.takenDays),
                                     legend));
  legend->addItem(worktimeLegendItem(QColor::fromRgba(F::kPlannedColor), plannedText,
                                     formatHolidayHoursAndDays(summary.plannedHours, summary.plannedDays),
                                     legend));
  card->column()->addWidget(legend);
  card->column()->addSpacing(16);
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
  column->addWidget(card);
  column->addSpacing(16);

  std::vector<QFrame*> tiles;
  for (const TimeOffRange& range : periods)
    tiles.push_back(worktimeRangeTile(
        kHolidayGlyph, range,
        formatHolidayHoursAndDays(range.totalAbsenceHours, calculator.daysForRange(range)), built_));
  column->addWidget(
      worktimeRangeList(tiles,
                        localizedText(l10n, "Keine Ferien erfasst.", "No holidays recorded.",
                                      "Aucune vacance enregistrée.", "Nessuna ferie registrata."),
                        built_));
  column->addSpacing(16);
  frame_->showBuilt(built_);
}

}  // namespace velmora
