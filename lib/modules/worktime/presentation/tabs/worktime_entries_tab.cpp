/*
 * Shows one tenant's hour entries for the selected date. In day mode they appear as a table; in
 * week mode, as a horizontal strip of day cards with one tile per entry. Above them sits either
 * the live capture or a totals card, and the day or week navigators move the selected date through
 * the tenant's date notifier. The binding calls refresh whenever a watched provider changes.
 * refresh updates every part and, in week mode, hands over to rebuildWeek, which does nothing when
 * its inputs are unchanged. Table keys, the context menu and the tiles all lead to edit or remove,
 * which start the edit or delete flows.
 */
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/domain/worktime_service.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "modules/worktime/presentation/worktime_add_dialogs.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/theme/app_fonts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_style.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

constexpr char32_t kEditIcon = 0xE21A;
constexpr char32_t kDeleteIcon = 0xE1B9;
constexpr char32_t kAddEntryIcon = 0xE047;
const IconGlyph kLockGlyph{0, IconFont::materialIcons, 0xE897, "lock"};
// The menu opened on a table row is 220 pixels wide.
constexpr int kMenuWidth = 220;
// Fixes each day card's width and sets the width a tile's project line is elided to: 240 minus two
// card margins of 12 minus two tile margins of 16 leaves 176 pixels.
constexpr int kDayCardWidth = 240;

using HourMenu = SuperContextMenuController<HourModel, HourContextAction>;

// Gives 0 while the session is loading or has failed. Callers treat 0 as no active tenant and
// return early.
int64_t entriesTenant(platform::ConsumerBinding& binding) {
  const auto session = binding.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  return value && !session.hasError() ? value->activeTenantId : 0;
}

// Maps the app language to the code the navigators take. de, and any value not listed, gives de.
QString entriesLanguage(const AppLocalizations& l10n) {
  switch (languageOf(l10n)) {
    case AppLanguage::en:
      return QStringLiteral("en");
    case AppLanguage::fr:
      return QStringLiteral("fr");
    case AppLanguage::it:
      return QStringLiteral("it");
    case AppLanguage::de:
      break;
  }
  return QStringLiteral("de");
}

// A time of the entry, or "-" when it is not set or not positive.
QString entryTime(const std::optional<Duration>& time) {
  if (!time || *time <= Duration::zero()) return QStringLiteral("-");
  return HourModel::formatTimeOfDay(time).value_or(QStringLiteral("-"));
}

QString projectLine(const HourModel& hour) {
  return shortenedText(hour.projectName, 120) + QStringLiteral(" / ") +
         shortenedText(hour.projectArticleName, 120);
}

QString todayWord(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Heute"), QStringLiteral("Today"), QStringLiteral("Aujourd'hui"),
                       QStringLiteral("Oggi"));
}

QString breakWord(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Pause"), QStringLiteral("Break"), QStringLiteral("Pause"),
                       QStringLiteral("Pausa"));
}

// The menu and the entry are taken by value, so they live in the coroutine frame while the menu is
// open. context is a QPointer and is checked once, before opening.
QCoro::Task<void> runHourMenu(HourMenu menu, QPointer<QWidget> context, QPoint globalPos, HourModel hour) {
  if (!context) co_return;
  co_await menu.open(context, globalPos, std::optional<HourModel>(std::move(hour)));
}

}  // namespace

// An entry is locked when its date may no longer be edited under the config, or when it is
// approved. Locked entries show a lock in week tiles and open no context menu in the table.
bool isHourLocked(const HourModel& hour, const std::optional<WorktimeConfigModel>& config) {
  return !WorktimeService::checkIsHourEditable(hour.date, config) || hour.approval;
}

// ---- day grid ----

HoursDataSource::HoursDataSource(QObject* parent) : QAbstractTableModel(parent) {}

// Equal rows return without a reset, so a refresh over unchanged data keeps the view's current
// index and scroll position. A real change resets the model and clears the current index, which
// refresh then restores.
void HoursDataSource::setHours(std::vector<HourModel> hours) {
  if (hours == hours_) return;
  beginResetModel();
  hours_ = std::move(hours);
  endResetModel();
}

void HoursDataSource::setHeaders(QStringList headers) {
  if (headers == headers_) return;
  headers_ = std::move(headers);
  // Every section, from 0 to columnCount_ - 1, is announced as changed.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

const HourModel* HoursDataSource::hourAt(int row) const {
  // Returns null for any row outside the list, including -1 from an invalid index. The pointer is
  // valid only until the next setHours.
  return row >= 0 && row < static_cast<int>(hours_.size()) ? &hours_[static_cast<size_t>(row)] : nullptr;
}

int HoursDataSource::rowCount(const QModelIndex& parent) const {
  // The table is flat: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(hours_.size());
}

int HoursDataSource::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnCount_;
}

QString HoursDataSource::cellText(const HourModel& hour, int column) {
  switch (column) {
    case hoursColumn:
      return AppTime::doubleHoursToFormatted(hour.workHours);
    case fromColumn:
      return entryTime(hour.startTime);
    case toColumn:
      return entryTime(hour.endTime);
    case pauseColumn:
      return entryTime(hour.breakTime);
    case projectColumn:
      return projectLine(hour);
    case commentColumn:
      return shortenedText(hour.comment, 200).simplified();
    default:
      return {};
  }
}

QVariant HoursDataSource::data(const QModelIndex& index, int role) const {
  const HourModel* hour = index.isValid() ? hourAt(index.row()) : nullptr;
  if (!hour) return {};
  switch (role) {
    case Qt::DisplayRole:
      return cellText(*hour, index.column());
    case Qt::ToolTipRole:
      // Only the project column, and the comment column when a comment exists, get a tooltip. Both
      // show the full, unshortened text.
      if (index.column() == projectColumn) return serverToolTip(projectLine(*hour));
      if (index.column() == commentColumn && !hour->comment.isEmpty()) return serverToolTip(hour->comment);
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
      return {};
  }
}

QVariant HoursDataSource::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A section beyond the header list shows no text.
  if (role == Qt::DisplayRole && section >= 0 && section < headers_.size()) return headers_[section];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

// ---- context menu ----

void HourContextMenuDataSource::onActionSelected(const std::optional<HourModel>& item,
                                                 HourContextAction actionId) {
  // Nothing happens without an entry, and each action calls its callback only when one was given.
  if (!item) return;
  if (actionId == HourContextAction::edit && onEdit_) onEdit_(*item);
  if (actionId == HourContextAction::del && onDelete_) onDelete_(*item);
}

QList<SuperContextMenuAction<HourContextAction>> HourContextMenuDataSource::actionsForContext(
    const std::optional<HourModel>& item) {
  if (!item) return {};
  SuperContextMenuAction<HourContextAction> edit;
  edit.id = HourContextAction::edit;
  edit.target = ContextMenuTarget::itemOnly;
  edit.label = QStringLiteral("Bearbeiten");
  edit.icon = kEditIcon;
  SuperContextMenuAction<HourContextAction> remove;
  remove.id = HourContextAction::del;
  remove.target = ContextMenuTarget::itemOnly;
  remove.label = QStringLiteral("Löschen");
  remove.icon = kDeleteIcon;
  // Delete is listed but disabled for an approved entry, while edit stays enabled.
  remove.enabled = !item->approval;
  return {edit, remove};
}

// ---- week tiles ----

WeekEntryTile::WeekEntryTile(const HourModel& hour, bool locked, const QString& breakLabel, QWidget* parent)
    : QFrame(parent), hour_(hour), locked_(locked) {
  // A tile takes strong focus so the keys in keyPressEvent work. WA_Hover lets enter and leave
  // events drive the corner button.
  setObjectName(QStringLiteral("worktimeWeekEntryTile"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // The focused tile gets a thicker border in the primary colour, which shows where the arrow keys
  // have moved.
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral(
               "QFrame#worktimeWeekEntryTile { border: 1px solid %1; border-radius: 12px; }"
               "QFrame#worktimeWeekEntryTile:focus { border: 2px solid %2; }")
        .arg(theme.colorScheme.outlineVariant.name(), theme.colorScheme.primary.name());
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(2);
  const auto addLine = [&](const QString& text, const QString& name) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    return label;
  };
  QLabel* hours = addLine(AppTime::doubleHoursToFormatted(hour.workHours), QStringLiteral("tileHours"));
  QFont title = AppFonts::scaled(hours->font(), 1.3);
  title.setBold(true);
  hours->setFont(title);
  addLine(entryTime(hour.startTime) + QStringLiteral(" - ") + entryTime(hour.endTime),
          QStringLiteral("tileTimes"));
  addLine(breakLabel + QStringLiteral(": ") + entryTime(hour.breakTime), QStringLiteral("tileBreak"));
  column->addSpacing(4);
  if (!hour.comment.isEmpty()) {
    QLabel* comment = addLine(QStringLiteral("„") + shortenedText(hour.comment, 300) + QStringLiteral("“"),
                              QStringLiteral("tileComment"));
    comment->setWordWrap(true);
  }
  // The project line is elided to the card's inner width, and the full line goes into the tooltip.
  QLabel* project = addLine(QString(), QStringLiteral("tileProject"));
  project->setText(
      project->fontMetrics().elidedText(projectLine(hour), Qt::ElideRight, kDayCardWidth - 2 * 12 - 2 * 16));
  project->setToolTip(serverToolTip(projectLine(hour)));

  // The corner button never takes focus, so the tile keeps focus when it is clicked. It shows a
  // lock icon for a locked entry and a delete icon otherwise. A click emits deleteRequested with
  // the tile's stored copy of the entry in both cases.
  corner_ = new QToolButton(this);
  corner_->setObjectName(QStringLiteral("tileCornerButton"));
  corner_->setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
  corner_->setAutoRaise(true);
  corner_->setFocusPolicy(Qt::NoFocus);
  corner_->setIconSize(QSize(20, 20));
  corner_->setFixedSize(24, 24);
  const QColor red(0xE5, 0x39, 0x35, 210);
  corner_->setIcon(locked ? AppIcons::icon(kLockGlyph, red) : AppIcons::icon(kDeleteIcon, red));
  corner_->hide();
  connect(corner_, &QToolButton::clicked, this, [this] { emit deleteRequested(hour_); });
}

void WeekEntryTile::showCorner() {
  // The button shows while the pointer is over the tile or the tile has focus. raise keeps it
  // above the labels it overlaps.
  corner_->setVisible(hovered_ || hasFocus());
  corner_->raise();
}

void WeekEntryTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  showCorner();
  QFrame::enterEvent(event);
}

void WeekEntryTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  showCorner();
  QFrame::leaveEvent(event);
}

void WeekEntryTile::focusInEvent(QFocusEvent* event) {
  showCorner();
  QFrame::focusInEvent(event);
}

void WeekEntryTile::focusOutEvent(QFocusEvent* event) {
  showCorner();
  QFrame::focusOutEvent(event);
}

void WeekEntryTile::mouseReleaseEvent(QMouseEvent* event) {
  // A press released outside the tile opens nothing, so dragging off the tile cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit openRequested(hour_);
  QFrame::mouseReleaseEvent(event);
}

void WeekEntryTile::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit openRequested(hour_);
      return;
    case Qt::Key_Delete:
      emit deleteRequested(hour_);
      return;
    case Qt::Key_Up:
    case Qt::Key_Left:
      // Arrow keys move focus back or forward along the window's focus chain, the same way
      // Shift+Tab and Tab do.
      focusNextPrevChild(false);
      return;
    case Qt::Key_Down:
    case Qt::Key_Right:
      focusNextPrevChild(true);
      return;
    default:
      QFrame::keyPressEvent(event);
  }
}

void WeekEntryTile::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Pins the corner button 12 pixels from the right and 16 from the bottom. For example, a 216 by
  // 100 tile puts the 24-pixel button at (180, 60).
  corner_->move(width() - 12 - corner_->width(), height() - 16 - corner_->height());
}

// ---- the tab ----

WorktimeEntriesTab::WorktimeEntriesTab(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  // Every widget is built before binding_.rebuild() runs at the end, because refresh, which the
  // binding calls, touches them all.
  setObjectName(QStringLiteral("worktimeEntriesTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(12);
  live_ = new WorkingInputLiveContent(container, this);
  column->addWidget(live_);
  totals_ = new TimerMonitorCard(QString(), nullptr, this);
  totals_->setObjectName(QStringLiteral("worktimeTotalsCard"));
  column->addWidget(totals_);
  // tenant_ is read when a navigator button is pressed, so the buttons act on the tenant set by
  // the latest refresh.
  const auto dateNotifier = [this]() -> SelectedWorktimeEntryDate& {
    return container_->notifier(selectedWorktimeEntryDateProvider(tenant_));
  };
  day_ = new DayDateNavigatorWidget(
      {[dateNotifier] { dateNotifier().previousDay(); }, [dateNotifier] { dateNotifier().nextDay(); },
       [dateNotifier] { dateNotifier().goToToday(); }},
      this);
  day_->setObjectName(QStringLiteral("worktimeDayNavigator"));
  week_ = new WeekDateNavigatorWidget(
      {[dateNotifier] { dateNotifier().previousWeek(); }, [dateNotifier] { dateNotifier().nextWeek(); },
       [dateNotifier] { dateNotifier().goToToday(); }},
      this);
  week_->setObjectName(QStringLiteral("worktimeWeekNavigator"));
  column->addWidget(day_);
  column->addWidget(week_);

  model_ = new HoursDataSource(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("worktimeEntriesGrid"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows are navigated (the current row, for the keys and the menu), never selected.
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setShowGrid(true);
  grid_->setWordWrap(false);
  grid_->setTabKeyNavigation(false);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font height plus 24, and the header's minimum height matches it.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 24);
  QHeaderView* header = grid_->horizontalHeader();
  QFont headerFont = header->font();
  headerFont.setBold(true);
  header->setFont(headerFont);
  header->setMinimumHeight(grid_->fontMetrics().height() + 24);
  header->setHighlightSections(false);
  // Project stretches to fill the width. Comment is fixed at 150 pixels and every other column at
  // 80.
  for (int c = 0; c < HoursDataSource::columnCount_; ++c) {
    header->setSectionResizeMode(
        c, c == HoursDataSource::projectColumn ? QHeaderView::Stretch : QHeaderView::Fixed);
    if (c != HoursDataSource::projectColumn)
      grid_->setColumnWidth(c, c == HoursDataSource::commentColumn ? 150 : 80);
  }
  // The grid receives key events and keyboard context-menu events, while mouse context-menu events
  // reach its viewport, so both are filtered.
  grid_->installEventFilter(this);
  FocusRing::attach(grid_);
  grid_->viewport()->installEventFilter(this);
  // Activating a row edits the current entry.
  connect(grid_, &QTableView::activated, this, [this] { editCurrent(); });
  column->addWidget(grid_, 1);
  empty_ = makeMessagePage(this, QStringLiteral("worktimeEntriesEmpty"));
  column->addWidget(empty_, 1);

  weekStrip_ = new QScrollArea(this);
  weekStrip_->setObjectName(QStringLiteral("worktimeWeekStrip"));
  weekStrip_->setWidgetResizable(true);
  weekStrip_->setFrameShape(QFrame::NoFrame);
  weekStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  weekStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // weekRow_ gets its parent from setWidget on the scroll area.
  weekRow_ = new QWidget;
  weekLayout_ = new QHBoxLayout(weekRow_);
  weekLayout_->setContentsMargins(16, 16, 16, 16);
  weekLayout_->setSpacing(16);
  // The trailing stretch keeps the cards packed to the left, and rebuildWeek inserts cards ahead
  // of it.
  weekLayout_->addStretch(1);
  weekStrip_->setWidget(weekRow_);
  column->addWidget(weekStrip_, 1);
  binding_.rebuild();
}

QList<QFrame*> WorktimeEntriesTab::dayCards() const {
  QList<QFrame*> cards;
  // Only QFrame widgets are collected, which skips the stretch item at the end.
  for (int i = 0; i < weekLayout_->count(); ++i)
    if (auto* card = qobject_cast<QFrame*>(weekLayout_->itemAt(i)->widget())) cards.append(card);
  return cards;
}

void WorktimeEntriesTab::refresh() {
  tenant_ = entriesTenant(binding_);
  // With no active tenant nothing is updated, and the widgets keep what they last showed.
  if (tenant_ == 0) return;
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const ZoneTime date = binding_.watch(selectedWorktimeEntryDateProvider(tenant_));
  const bool week = binding_.watch(worktimeEntryViewModeProvider(tenant_)) == WorktimeEntryViewModeType::week;
  config_ = binding_.watch(worktimeConfigProvider(tenant_));
  day_->setVisible(!week);
  week_->setVisible(week);
  (void)binding_.watch(appLocaleProvider);
  const QString language = entriesLanguage(l10n);
  const QString locale = worktimeLocaleName(*container_);
  day_->setLanguage(language, locale);
  week_->setLanguage(language, locale);
  day_->setDate(date);
  week_->setDate(date);
  // Above the entries: the live capture on today (when the user may see it), else the totals.
  const WorktimeAuthorizations rights = binding_.watch(worktimeAuthorizationsProvider(tenant_));
  // The live capture shows only in day mode, only when the user has start and stop rights, and
  // only when the date is today. Otherwise the totals card takes its place.
  const bool liveShown = !week && rights.startStop != WorktimeAuthorizationLevel::none &&
                         AppDate::isSameDay(date, AppTime::now());
  live_->setVisible(liveShown);
  totals_->setVisible(!liveShown);
  totals_->setLanguage(languageOf(l10n));
  (void)binding_.watch(requiredHoursProvider(tenant_));
  RequiredHours& required = container_->notifier(requiredHoursProvider(tenant_));
  if (week) {
    // The week title is the word for calendar week followed by the week number of the date's
    // Monday, for example KW 12.
    const ZoneTime monday = AppDate::startOfWeek(date);
    totals_->setTitle(localizedText(l10n, QStringLiteral("KW "), QStringLiteral("CW "),
                                    QStringLiteral("Sem. "), QStringLiteral("Sett. ")) +
                      QString::number(AppDate::getWeekInYear(monday)));
    totals_->setDurations(
        binding_.watch(selectedWeekEntryTotalsProvider(tenant_)).total,
        AppTime::doubleHoursToDuration(totalEffectiveRequiredHours(required.getForWeek(monday))));
  } else {
    // A day with no required-hours record is measured against zero.
    const auto day = required.getByDate(date);
    totals_->setTitle(localizedText(l10n, QStringLiteral("Arbeitszeit"), QStringLiteral("Working hours"),
                                    QStringLiteral("Temps de travail"), QStringLiteral("Ore lavorative")));
    totals_->setDurations(
        binding_.watch(selectedDayEntryTotalsProvider(tenant_)).total,
        day ? AppTime::doubleHoursToDuration(day->effectiveRequiredHours()) : Duration::zero());
  }

  // The six headers must follow the column order used in cellText: hours, from, to, break,
  // project, comment.
  model_->setHeaders({
      localizedText(l10n, QStringLiteral("Stunden"), QStringLiteral("Hours"), QStringLiteral("Heures"),
                    QStringLiteral("Ore")),
      localizedText(l10n, QStringLiteral("Von"), QStringLiteral("From"), QStringLiteral("De"),
                    QStringLiteral("Da")),
      localizedText(l10n, QStringLiteral("Bis"), QStringLiteral("To"), QStringLiteral("À"),
                    QStringLiteral("A")),
      breakWord(l10n),
      localizedText(l10n, QStringLiteral("Projekt"), QStringLiteral("Project"), QStringLiteral("Projet"),
                    QStringLiteral("Progetto")),
      localizedText(l10n, QStringLiteral("Kommentar"), QStringLiteral("Comment"),
                    QStringLiteral("Commentaire"), QStringLiteral("Commento")),
  });
  empty_->setText(localizedText(l10n, QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen"),
                                QStringLiteral("No hours have been entered for this day yet"),
                                QStringLiteral("Aucune heure n’a encore été saisie pour ce jour"),
                                QStringLiteral("Non sono ancora state inserite ore per questo giorno")));
  // In week mode the table and the empty page are hidden and rebuildWeek takes over. The table
  // keeps its old rows.
  if (week) {
    grid_->hide();
    empty_->hide();
    weekStrip_->show();
    rebuildWeek(l10n, locale);
    return;
  }
  weekStrip_->hide();
  const std::vector<HourModel> hours = binding_.watch(hoursForSelectedDayProvider(tenant_));
  // The current row stays on its entry when the rows change (an entry saved or deleted elsewhere).
  const HourModel* current = currentHour();
  const int64_t currentId = current ? current->id : 0;
  const bool hadFocus = grid_->hasFocus();
  model_->setHours(hours);
  // Rows are matched by entry id, and id 0 never matches. If the entry is gone, the first row
  // becomes current on the next line.
  for (int row = 0; row < model_->rowCount(); ++row)
    if (currentId != 0 && model_->hourAt(row)->id == currentId) grid_->setCurrentIndex(model_->index(row, 0));
  if (!grid_->currentIndex().isValid() && model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
  grid_->setVisible(!hours.empty());
  empty_->setVisible(hours.empty());
  // If the table had focus and is now hidden, focus moves to the tab, so keyboard focus does not
  // stay on a hidden widget.
  if (hadFocus && hours.empty()) setFocus();
}

void WorktimeEntriesTab::rebuildWeek(const AppLocalizations& l10n, const QString& locale) {
  const std::vector<RequiredHoursModel> days = binding_.watch(availableWorkDaysProvider(tenant_));
  const std::map<int, std::optional<WeekDayHelper>> helpers = binding_.watch(weekDayHelpersProvider(tenant_));
  // Today's date and the locale are part of the inputs, so the cards are rebuilt when the day
  // rolls over or the language changes, and not otherwise.
  WeekInputs inputs{days, helpers, config_, &l10n, locale, AppTime::now().date()};
  if (weekInputs_ == inputs) return;
  weekInputs_ = std::move(inputs);
  // Old cards go after this turn: a tile may be the one whose click led here.
  for (QFrame* card : dayCards()) {
    weekLayout_->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  const ZoneTime now = AppTime::now();
  const QString breakLabel = breakWord(l10n);
  int position = 0;
  for (const RequiredHoursModel& day : days) {
    const ZoneTime dayDate = AppTime::inAppZone(day.date);
    // Helpers are keyed by weekday. A missing or empty helper gives a card with a 0 total and no
    // tiles.
    const auto helperIt = helpers.find(dayDate.weekday());
    const WeekDayHelper* helper =
        helperIt != helpers.end() && helperIt->second ? &*helperIt->second : nullptr;
    auto* card = new QFrame(weekRow_);
    card->setObjectName(QStringLiteral("worktimeDayCard"));
    card->setFixedWidth(kDayCardWidth);
    setThemedStyleSheet(card, [](const AppTheme& theme) {
      return QStringLiteral("QFrame#worktimeDayCard { border: 1px solid %1; border-radius: 12px; }")
          .arg(theme.colorScheme.outlineVariant.name());
    });
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    cardColumn->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    const bool today = AppDate::isSameDay(dayDate, now);
    auto* name = new QLabel(
        today ? todayWord(l10n) : WorktimeDateLabels::formatSkeleton(dayDate, QStringLiteral("E"), locale),
        card);
    name->setObjectName(QStringLiteral("dayCardName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    top->addWidget(name);
    // Day and month are shown without zero padding, for example 5.3. for the fifth day of the
    // third month.
    auto* dateLabel = new QLabel(QStringLiteral("%1.%2.").arg(dayDate.day()).arg(dayDate.month()), card);
    dateLabel->setObjectName(QStringLiteral("dayCardDate"));
    top->addWidget(dateLabel);
    top->addStretch(1);
    auto* total = new QLabel(AppTime::doubleHoursToFormatted(helper ? helper->totalHours : 0.0), card);
    total->setObjectName(QStringLiteral("dayCardTotal"));
    top->addWidget(total);
    auto* add = new QToolButton(card);
    add->setObjectName(QStringLiteral("dayCardAdd"));
    add->setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
    add->setIcon(AppIcons::icon(kAddEntryIcon));
    add->setToolTip(localizedText(
        l10n, QStringLiteral("Stundeneintrag hinzufügen"), QStringLiteral("Add hour entry"),
        QStringLiteral("Ajouter une saisie d'heures"), QStringLiteral("Aggiungi registrazione ore")));
    add->setAccessibleName(add->toolTip());
    // dayDate is captured by value, so each add button opens the add dialog for its own day.
    connect(add, &QToolButton::clicked, this, [this, dayDate] {
      auto task = openWorktimeAddDialogForDay(window(), container_, tenant_, dayDate);
      (void)task;
    });
    top->addWidget(add);
    cardColumn->addLayout(top);
    cardColumn->addSpacing(12);
    if (helper) {
      for (const HourModel& hour : helper->hours) {
        // Each tile's lock is worked out from the config_ stored by the refresh that called this.
        auto* tile = new WeekEntryTile(hour, isHourLocked(hour, config_), breakLabel, card);
        connect(tile, &WeekEntryTile::openRequested, this, [this](const HourModel& h) { edit(h); });
        connect(tile, &WeekEntryTile::deleteRequested, this, [this](const HourModel& h) { remove(h); });
        cardColumn->addWidget(tile);
        cardColumn->addSpacing(8);
      }
    }
    cardColumn->addStretch(1);
    // position++ places the cards in the order of days, all ahead of the trailing stretch.
    weekLayout_->insertWidget(position++, card);
  }
}

const HourModel* WorktimeEntriesTab::currentHour() const {
  // Gives null when there is no current row, because an invalid index has row -1.
  return model_->hourAt(grid_->currentIndex().row());
}

bool WorktimeEntriesTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    deleteCurrent();
    return true;
  }
  if ((watched == grid_ || watched == grid_->viewport()) && event->type() == QEvent::ContextMenu) {
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    QModelIndex index;
    QPoint globalPos = menuEvent->globalPos();
    // From the keyboard the menu opens at the centre of the current row. From the mouse it opens
    // for the row under the pointer, which may be none.
    if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
      index = grid_->currentIndex();
      if (index.isValid()) globalPos = grid_->viewport()->mapToGlobal(grid_->visualRect(index).center());
    } else {
      index = grid_->indexAt(grid_->viewport()->mapFromGlobal(menuEvent->globalPos()));
    }
    // The event is consumed even when no row is hit, so no other menu opens.
    openContextMenu(index, globalPos);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void WorktimeEntriesTab::openContextMenu(const QModelIndex& index, QPoint globalPos) {
  const HourModel* hour = index.isValid() ? model_->hourAt(index.row()) : nullptr;
  if (!hour || tenant_ == 0) return;
  // The row is made current before the lock check, so right-clicking a locked entry still moves
  // the current row to it.
  grid_->setCurrentIndex(index);
  if (isHourLocked(*hour, config_)) return;  // a locked entry opens no menu
  // The choice arrives once the menu closed, by which time the scope may have ended.
  const platform::ScopeGuard<WorktimeEntriesTab> scope(container_, this);
  auto source = std::make_shared<HourContextMenuDataSource>(
      [scope](const HourModel& h) {
        if (WorktimeEntriesTab* self = scope.get()) self->edit(h);
      },
      [scope](const HourModel& h) {
        if (WorktimeEntriesTab* self = scope.get()) self->remove(h);
      });
  // The menu gets the data source built above and the fixed width, and it is opened for a copy of
  // the entry.
  auto task = runHourMenu(HourMenu(source, kMenuWidth), grid_, globalPos, *hour);
  (void)task;
}

void WorktimeEntriesTab::edit(const HourModel& hour) {
  // Without an active tenant no dialog is opened. remove below has the same guard.
  if (tenant_ == 0) return;
  auto task = openWorktimeEditDialog(window(), container_, tenant_, hour);
  (void)task;
}

void WorktimeEntriesTab::remove(const HourModel& hour) {
  if (tenant_ == 0) return;
  auto task = deleteWorktimeEntry(window(), container_, tenant_, hour);
  (void)task;
}

void WorktimeEntriesTab::editCurrent() {
  // Does nothing when there is no current row, and deleteCurrent below does the same.
  if (const HourModel* hour = currentHour()) edit(*hour);
}

void WorktimeEntriesTab::deleteCurrent() {
  if (const HourModel* hour = currentHour()) remove(*hour);
}

}  // namespace velmora
