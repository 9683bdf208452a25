#pragma once

#include "shared/controls/super_commandbar/models/super_command_bar_action_state.h"
#include "shared/controls/super_commandbar/models/super_commandbar_action.h"

#include "core/utils/zone_time.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

namespace velmora::platform {
class Clock;
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

// The calendar view a date-picker action labels its date for.
enum class CommandBarDateView { day, week, workWeek, month, schedule };

// Holds the actions of one command bar and decides, from the width available to the bar and the
// measured widths of the rendered actions, which actions keep their caption, which shrink to an
// icon and which move to the overflow menu. Widget-free: the bar widget reports widths and renders
// the published list.
class SuperCommandBarController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLayoutDebounceMs = 20;
  static constexpr double kInitialSpacing = 6;
  static constexpr double kUnmeasuredWidth = 100;
  static constexpr double kCollapsedWidth = 44;
  static constexpr double kOverflowButtonWidth = 42;
  static constexpr double kCollapseMargin = 32;
  static constexpr double kExpandMargin = 22;
  static constexpr double kMinSpacing = 2;

  // The layout debounce runs on `clock` (the system clock when none is given).
  explicit SuperCommandBarController(QObject* parent = nullptr, platform::Clock* clock = nullptr);
  ~SuperCommandBarController() override;

  // The published action list, in layout order once a layout ran; actionsChanged() tells a change.
  const QList<CommandBarActionPtr>& actions() const { return actions_; }

  void setActions(const QList<CommandBarActionPtr>& actions);
  void requestLayout();
  void layoutActions(double reservedWidth, double maxWidth);
  void updateMeasuredWidth(CommandBarKey key, double width);

  CommandBarActionPtr getActionByKey(CommandBarKey key) const;
  void replaceAction(const CommandBarActionPtr& action);
  void setState(CommandBarKey key, const SuperCommandBarActionState& state);
  void setActionEnabled(CommandBarKey key, bool enabled);
  // The handler of a press (or of a split entry) of the action. With an `owner`, the handler is that
  // object's: the owner setting it again replaces its own, and a press goes to the handler of the
  // owner that set it last among those still alive. A view that goes (replaced, or a page closed)
  // thus takes only its own handler along, and the action falls back to the view that still shows
  // it instead of doing nothing.
  void setCallbackOnAction(CommandBarKey key, std::function<void()> callback, const QObject* owner = nullptr);
  void setCallbackOnSplitAction(CommandBarKey key, std::function<void(int)> callback,
                                const QObject* owner = nullptr);
  void updateDropdownSelectedId(CommandBarKey key, int id);
  void updateDropdownItems(CommandBarKey key, const QList<CommandBarDropdownItem>& items);

  std::optional<ZoneTime> getDatePickerSelected(CommandBarKey key) const;
  // localeName empty: the formatting library's default locale.
  void updateDatePickerSelected(CommandBarKey key, const ZoneTime& date, const QString& localeName = {},
                                CommandBarDateView view = CommandBarDateView::day);
  static QString formatDatePickerLabel(const QDate& date, const QString& localeName, CommandBarDateView view);

  void dispose();
  bool isDisposed() const { return disposed_; }

  // State read by the bar widget and by tests.
  double itemSpacing() const { return spacing_; }
  bool isCollapsed(CommandBarKey key) const { return collapsed_.contains(key); }
  std::optional<double> measuredWidth(CommandBarKey key) const;
  bool allActionsMeasured() const { return allMeasured_; }
  bool isLayoutPending() const;
  std::optional<double> lastMaxWidth() const { return lastMaxWidth_; }

 signals:
  void actionsChanged();
  // The controller's own change notification (all actions measured).
  void changed();
  void itemSpacingChanged(double spacing);

 private:
  template <class Fn>
  struct OwnedHandler {
    QPointer<const QObject> owner;
    bool owned = false;
    Fn fn;
    bool alive() const { return !owned || owner; }
  };
  template <class Fn>
  static void keepHandler(QList<OwnedHandler<Fn>>& handlers, Fn fn, const QObject* owner);
  // A copy of the handler of the owner that set it last among those alive (empty without one): the
  // handler may set the action's handlers anew while it runs.
  template <class Fn>
  static Fn currentHandler(const QList<OwnedHandler<Fn>>& handlers);

  double effectiveWidth(const SuperCommandbarAction& action) const;
  double groupWidth(const QList<CommandBarActionPtr>& group) const;
  double listWidth(const QList<QList<CommandBarActionPtr>>& groups, double spacing) const;
  void publish(QList<CommandBarActionPtr> actions);
  int indexOfKey(CommandBarKey key) const;

  QList<CommandBarActionPtr> actions_;
  QHash<CommandBarKey, double> measuredWidths_;
  QHash<CommandBarKey, ZoneTime> datePickerSelections_;
  QHash<CommandBarKey, QList<OwnedHandler<std::function<void()>>>> pressHandlers_;
  QHash<CommandBarKey, QList<OwnedHandler<std::function<void(int)>>>> splitHandlers_;
  QHash<CommandBarKey, bool> captionBaselines_;
  QHash<CommandBarKey, bool> iconBaselines_;
  QSet<CommandBarKey> collapsed_;
  double spacing_ = kInitialSpacing;
  std::optional<double> lastReservedWidth_;
  std::optional<double> lastMaxWidth_;
  size_t layoutSignature_ = 0;
  bool allMeasured_ = false;
  quint64 measurementSerial_ = 0;
  std::unique_ptr<platform::ClockTimer> layoutTimer_;
  bool disposed_ = false;
};

}  // namespace velmora
