#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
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
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeAbsenceTab"));
  frame_ = WorktimeTabFrame::fill(this);
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { binding_.rebuild(); });
  binding_.rebuild();
}

void WorktimeAbsenceTab::refresh() {
  const int64_t tenant = watchActiveTenantId(binding_);
  if (tenant == 0) {
    frame_->showLoading();
    return;
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  (void)binding_.watch(appLocaleProvider);
  const ZoneTime year = binding_.watch(selectedAbsenceYearProvider(tenant));
  const auto ranges = binding_.watch(absenceRangesProvider(WorktimeTenantDate{tenant, year}));
  if (ranges.hasError()) {
    frame_->showError(l10n, ranges.errorText());
    return;
  }
  if (!ranges.valueOrNull()) {
    frame_->showLoading();
    return;
  }
  const std::vector<TimeOffRange>& periods = *ranges.valueOrNull();
  const F::AbsenceSummary summary = F::absenceSummary(periods);

  auto* column =
      frame_->startContent(built_, QStringLiteral("worktimeAbsenceContent"), QMargins(16, 12, 16, 0));

  const ColorScheme& scheme = currentTheme().colorScheme;
  auto* card = new WorktimeCard(16, built_);
  card->setObjectName(QStringLiteral("worktimeAbsenceSummary"));
  doughnut_ = new WorktimeDoughnut(0.70, 260, card);
  std::vector<WorktimeDoughnut::Segment> segments;
  if (summary.hasData) {
    for (const F::AbsenceKind& kind : summary.kinds)
      segments.push_back({shortenedText(kind.name, 120), kind.hours, QColor::fromRgba(kind.color)});
  } else {
    segments.push_back(
        {localizedText(l10n, "Keine Absenzen", "No absences", "Aucune absence", "Nessuna assenza"), 1.0,
         scheme.surfaceContainerHighest});
  }
  doughnut_->setSegments(segments);
  doughnut_->centre()->addWidget(
      worktimeLabel(localizedText(l10n, "Absenzen", "Absences", "Absences", "Assenze"), 12, QFont::Normal,
                    doughnut_),
      0, Qt::AlignCenter);
  centreTotal_ = worktimeLabel(AppTime::doubleHoursToFormatted(summary.centreTotal, true), 20, QFont::Bold,
                               doughnut_, QStringLiteral("absenceCentreTotal"));
  setLabelColor(centreTotal_, scheme.primary);
  doughnut_->centre()->addWidget(centreTotal_, 0, Qt::AlignCenter);
  card->column()->addWidget(doughnut_);
  card->column()->addSpacing(12);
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
  column->addWidget(card);
  column->addSpacing(16);

  std::vector<QFrame*> tiles;
  for (const TimeOffRange& range : periods)
    tiles.push_back(worktimeRangeTile(
        kAbsenceGlyph, range, AppTime::doubleHoursToFormatted(range.totalAbsenceHours, true), built_));
  auto* list = worktimeRangeList(tiles,
                                 localizedText(l10n, "Keine Abwesenheiten erfasst.", "No absences recorded.",
                                               "Aucune absence enregistrée.", "Nessuna assenza registrata."),
                                 built_);
  list->layout()->setContentsMargins(12, 8, 12, 8);
  column->addWidget(list);
  column->addSpacing(16);
  frame_->showBuilt(built_);
}

}  // namespace velmora
