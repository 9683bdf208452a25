/*
 * Runs the steps the holiday and absence tabs share, in the order their refresh calls them: watch
 * tenant and texts, then startSummary builds a new doughnut card, addCentreFigure stacks figures
 * under the caption, and finishWithPeriods adds the card and tiles and shows the content. Each
 * step uses the column, doughnut or content the step before set up.
 */
#include "modules/worktime/presentation/tabs/worktime_time_off_tab.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// The binding gets refresh as its callback but builds nothing here: refresh is pure virtual, so a
// call from this constructor could not reach the subclass, and the subclass calls start() instead.
WorktimeTimeOffTab::WorktimeTimeOffTab(const QString& objectName, platform::ProviderContainer* container,
                                       QWidget* parent)
    : QWidget(parent),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(objectName);
  frame_ = WorktimeTabFrame::fill(this);
  connect(frame_, &WorktimeTabFrame::retryRequested, this, [container] {
    // A retry reloads the year balances only while a tenant is active; with tenant 0 it does
    // nothing.
    if (const int64_t tenant = readActiveTenantId(*container); tenant != 0)
      reloadYearBalances(*container, tenant);
  });
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { binding_.rebuild(); });
}

int64_t WorktimeTimeOffTab::watchTenant() {
  const int64_t tenant = watchActiveTenantId(binding_);
  // The progress is already shown when this returns 0, so the caller must stop building.
  if (tenant == 0) frame_->showLoading();
  return tenant;
}

const AppLocalizations& WorktimeTimeOffTab::watchTexts() {
  // The locale is watched as well, so a locale change alone reruns refresh.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  (void)binding_.watch(appLocaleProvider);
  return l10n;
}

WorktimeCard* WorktimeTimeOffTab::startSummary(const QString& contentName, const QString& cardName,
                                               const std::vector<WorktimeDoughnut::Segment>& segments,
                                               const QString& caption) {
  // Each call replaces built_, column_ and doughnut_ with new widgets; the caption goes in first,
  // so later centre figures sit beneath it.
  column_ = frame_->startContent(built_, contentName, QMargins(16, 12, 16, 0));
  auto* card = new WorktimeCard(16, built_);
  card->setObjectName(cardName);
  doughnut_ = new WorktimeDoughnut(0.70, 260, card);
  doughnut_->setSegments(segments);
  doughnut_->centre()->addWidget(worktimeLabel(caption, 12, QFont::Normal, doughnut_), 0, Qt::AlignCenter);
  card->column()->addWidget(doughnut_);
  card->column()->addSpacing(12);
  return card;
}

QLabel* WorktimeTimeOffTab::addCentreFigure(const QString& text, double pointSize, QFont::Weight weight,
                                            const QString& objectName, const QColor& color) {
  QLabel* figure = worktimeLabel(text, pointSize, weight, doughnut_, objectName);
  setLabelColor(figure, color);
  doughnut_->centre()->addWidget(figure, 0, Qt::AlignCenter);
  return figure;
}

void WorktimeTimeOffTab::finishWithPeriods(WorktimeCard* card, const IconGlyph& icon,
                                           const std::vector<TimeOffRange>& periods,
                                           const std::function<QString(const TimeOffRange&)>& valueOf,
                                           const QString& emptyText,
                                           const std::optional<QMargins>& listMargins) {
  column_->addWidget(card);
  column_->addSpacing(16);
  // valueOf is called once per period, in the order of periods.
  std::vector<QFrame*> tiles;
  for (const TimeOffRange& range : periods)
    tiles.push_back(worktimeRangeTile(icon, range, valueOf(range), built_));
  QWidget* list = worktimeRangeList(tiles, emptyText, built_);
  // Only when given do listMargins replace the list layout's own margins.
  if (listMargins) list->layout()->setContentsMargins(*listMargins);
  column_->addWidget(list);
  column_->addSpacing(16);
  frame_->showBuilt(built_);
}

}  // namespace velmora
