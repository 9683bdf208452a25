/*
 * Shows one tenant's absence hours for the selected year: a doughnut of hours per absence kind
 * with a centre total, a legend, a total line and the list of absence periods. refresh reads the
 * tenant, the texts, the selected year and that year's ranges through the base class's binding. It
 * stops early, showing nothing new when no tenant is active, an error page when loading failed,
 * and a loading page while the ranges are pending. The figures come from
 * WorktimeTabFigures::absenceSummary, and the base class supplies the summary card and the period
 * list.
 */
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/utils/app_time.h"
#include "core/utils/server_text.h"
#include "modules/worktime/domain/worktime_tab_figures.h"
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "platform/state/provider_container.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace F = WorktimeTabFigures;

namespace {
const IconGlyph kAbsenceGlyph{0, IconFont::materialIcons, 0xE615, "event_busy"};
}

WorktimeAbsenceTab::WorktimeAbsenceTab(platform::ProviderContainer* container, QWidget* parent)
    : WorktimeTimeOffTab(QStringLiteral("worktimeAbsenceTab"), container, parent) {
  // start() is called from the derived constructor, so any refresh call it makes reaches this
  // override rather than the base class's.
  start();
}

void WorktimeAbsenceTab::refresh() {
  const int64_t tenant = watchTenant();
  if (tenant == 0) return;
  const AppLocalizations& l10n = watchTexts();
  const ZoneTime year = binding().watch(selectedAbsenceYearProvider(tenant));
  const auto ranges = binding().watch(absenceRangesProvider(WorktimeTenantDate{tenant, year}));
  if (ranges.hasError()) {
    frame()->showError(l10n, ranges.errorText());
    return;
  }
  if (!ranges.valueOrNull()) {
    frame()->showLoading();
    return;
  }
  const std::vector<TimeOffRange>& periods = *ranges.valueOrNull();
  const F::AbsenceSummary summary = F::absenceSummary(periods);

  const ColorScheme& scheme = currentTheme().colorScheme;
  std::vector<WorktimeDoughnut::Segment> segments;
  // Without data the doughnut gets one segment of weight 1.0 in a neutral surface colour, labelled
  // as having no absences, so a full ring is still drawn.
  if (summary.hasData) {
    for (const F::AbsenceKind& kind : summary.kinds)
      segments.push_back({shortenedText(kind.name, 120), kind.hours, QColor::fromRgba(kind.color)});
  } else {
    segments.push_back(
        {localizedText(l10n, "Keine Absenzen", "No absences", "Aucune absence", "Nessuna assenza"), 1.0,
         scheme.surfaceContainerHighest});
  }
  WorktimeCard* card =
      startSummary(QStringLiteral("worktimeAbsenceContent"), QStringLiteral("worktimeAbsenceSummary"),
                   segments, localizedText(l10n, "Absenzen", "Absences", "Absences", "Assenze"));
  // The centre shows summary.centreTotal, a separate field from the total on the line below. The
  // label is kept so centreTotalLabel() can return it.
  centreTotal_ = addCentreFigure(AppTime::doubleHoursToFormatted(summary.centreTotal, true), 20, QFont::Bold,
                                 QStringLiteral("absenceCentreTotal"), scheme.primary);
  // The legend is added only when there is data, with one item per kind in the same colours and
  // names as the segments.
  if (summary.hasData) {
    auto* legend = new WorktimeWrapRow(card);
    for (const F::AbsenceKind& kind : summary.kinds)
      legend->addItem(worktimeLegendItem(QColor::fromRgba(kind.color), shortenedText(kind.name, 120),
                                         AppTime::doubleHoursToFormatted(kind.hours, true), legend));
    card->column()->addWidget(legend);
  }
  card->column()->addSpacing(8);
  totalLine_ = worktimeLabel(
      QStringLiteral("Abwesenheit gesamt: ") + AppTime::doubleHoursToFormatted(summary.total, true), 14,
      QFont::Normal, card, QStringLiteral("absenceTotal"));
  card->column()->addWidget(totalLine_);
  // Each period row shows that period's totalAbsenceHours. The localized sentence is passed as the
  // text for an empty period list.
  finishWithPeriods(
      card, kAbsenceGlyph, periods,
      [](const TimeOffRange& range) {
        return AppTime::doubleHoursToFormatted(range.totalAbsenceHours, true);
      },
      localizedText(l10n, "Keine Abwesenheiten erfasst.", "No absences recorded.",
                    "Aucune absence enregistrée.", "Nessuna assenza registrata."),
      QMargins(12, 8, 12, 8));
}

}  // namespace velmora
