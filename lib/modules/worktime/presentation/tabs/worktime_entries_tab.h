#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QFrame>
#include <QWidget>

#include <map>

#include <QDate>

#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/models/worktime_overviews.h"
#include "platform/state/consumer_binding.h"
#include "shared/controls/super_context_menu/models/super_context_menu_action.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTableView;
class QToolButton;

namespace velmora {

class AppLocalizations;
class DayDateNavigatorWidget;
class WeekDateNavigatorWidget;
class WorkingInputLiveContent;
class TimerMonitorCard;

enum class HourContextAction { edit, del };

// Whether an entry may no longer be changed: outside the edit window, or approved.
bool isHourLocked(const HourModel& hour, const std::optional<WorktimeConfigModel>& config);

// The rows of the day grid: one per entry of the day, in the day's order.
class HoursDataSource : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { hoursColumn, fromColumn, toColumn, pauseColumn, projectColumn, commentColumn, columnCount_ };
  explicit HoursDataSource(QObject* parent = nullptr);
  void setHours(std::vector<HourModel> hours);
  void setHeaders(QStringList headers);
  const std::vector<HourModel>& hours() const { return hours_; }
  const HourModel* hourAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The cell text of an entry.
  static QString cellText(const HourModel& hour, int column);

 private:
  std::vector<HourModel> hours_;
  QStringList headers_;
};

// The day grid's context menu: edit and delete of the entry under the pointer.
class HourContextMenuDataSource : public SuperContextMenuDataSource<HourModel, HourContextAction> {
 public:
  HourContextMenuDataSource(std::function<void(const HourModel&)> onEdit,
                            std::function<void(const HourModel&)> onDelete)
      : onEdit_(std::move(onEdit)), onDelete_(std::move(onDelete)) {}
  void onActionSelected(const std::optional<HourModel>& item, HourContextAction actionId) override;
  QList<SuperContextMenuAction<HourContextAction>> actionsForContext(
      const std::optional<HourModel>& item) override;

 private:
  std::function<void(const HourModel&)> onEdit_;
  std::function<void(const HourModel&)> onDelete_;
};

// One entry in a day card of the week strip. A click (or Enter) opens it; while the pointer is over
// it (or it has the focus) a lock or a delete icon shows at its lower right.
class WeekEntryTile : public QFrame {
  Q_OBJECT
 public:
  WeekEntryTile(const HourModel& hour, bool locked, const QString& breakLabel, QWidget* parent = nullptr);
  const HourModel& hour() const { return hour_; }
  bool isLocked() const { return locked_; }
  bool isHovered() const { return hovered_; }
  QToolButton* cornerButton() const { return corner_; }

 signals:
  void openRequested(const HourModel& hour);
  void deleteRequested(const HourModel& hour);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showCorner();
  HourModel hour_;
  bool locked_ = false;
  bool hovered_ = false;
  QToolButton* corner_ = nullptr;
};

// The entries tab: above, the live capture (today) or the totals against the required hours;
// below, the day's entries as a grid or the week's days as a strip of cards. In the grid, arrows
// move between rows, Enter opens the entry in the form, Delete (or the context menu) deletes it after
// asking.
class WorktimeEntriesTab : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeEntriesTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  WorkingInputLiveContent* liveContent() const { return live_; }
  TimerMonitorCard* totalsCard() const { return totals_; }
  QTableView* entries() const { return grid_; }
  HoursDataSource* entriesModel() const { return model_; }
  QScrollArea* weekStrip() const { return weekStrip_; }
  // The day cards of the week strip, Monday first.
  QList<QFrame*> dayCards() const;
  DayDateNavigatorWidget* dayNavigator() const { return day_; }
  WeekDateNavigatorWidget* weekNavigator() const { return week_; }
  // Opens the current entry of the grid in the form (Enter, double click).
  void editCurrent();
  // Asks, then deletes the current entry of the grid (Delete key); a locked entry is refused with
  // the reason.
  void deleteCurrent();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void rebuildWeek(const AppLocalizations& l10n, const QString& locale);
  void openContextMenu(const QModelIndex& index, QPoint globalPos);
  void edit(const HourModel& hour);
  void remove(const HourModel& hour);
  const HourModel* currentHour() const;

  platform::ProviderContainer* container_;
  int64_t tenant_ = 0;
  std::optional<WorktimeConfigModel> config_;
  WorkingInputLiveContent* live_ = nullptr;
  TimerMonitorCard* totals_ = nullptr;
  DayDateNavigatorWidget* day_ = nullptr;
  WeekDateNavigatorWidget* week_ = nullptr;
  QTableView* grid_ = nullptr;
  HoursDataSource* model_ = nullptr;
  QLabel* empty_ = nullptr;
  QScrollArea* weekStrip_ = nullptr;
  QWidget* weekRow_ = nullptr;
  QHBoxLayout* weekLayout_ = nullptr;
  // What the week's cards were built from: they are built again only when it changes.
  struct WeekInputs {
    std::vector<RequiredHoursModel> days;
    std::map<int, std::optional<WeekDayHelper>> helpers;
    std::optional<WorktimeConfigModel> config;
    const AppLocalizations* l10n = nullptr;
    QString locale;
    QDate today;
    bool operator==(const WeekInputs&) const = default;
  };
  std::optional<WeekInputs> weekInputs_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
