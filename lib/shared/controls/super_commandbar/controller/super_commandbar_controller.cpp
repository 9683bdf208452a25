/*
 * Fits a command bar's actions into a width and keeps per-key state for them. Edits such as
 * setActions, replaceAction and width reports request a debounced layout. layoutActions groups the
 * actions and fits them in three steps: it tightens spacing, then collapses captions to icons,
 * then moves groups to overflow. It gives captions back when room returns, and publishes rebuilt
 * copies only when a signature of their placement flags changed. Press and split handlers are kept
 * per key and owner, and the published action looks up the current one at each press; after
 * dispose every mutator returns early.
 */
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

#include "platform/time/clock.h"

#include <QHashFunctions>
#include <QMetaObject>
#include <QTimer>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora {

namespace {

using Group = QList<CommandBarActionPtr>;

// A group counts for width and spacing only when at least one member is visible.
bool groupHasVisible(const Group& group) {
  return std::any_of(group.begin(), group.end(), [](const auto& a) { return a->isVisible; });
}

// UnicodeString holds UTF-16, the same unit as QChar, so the buffer is copied straight into a
// QString of the same length.
QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString& name) {
  if (name.isEmpty()) return icu::Locale::getDefault();
  return icu::Locale(name.toUtf8().constData());
}

// Formats a calendar date (no time of day) with an ICU pattern; UTC on both sides keeps the day.
QString formatWithPattern(const QDate& date, const icu::UnicodeString& pattern, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(pattern, locale, status);
  // Each ICU failure in this file falls back to the ISO date text rather than an empty label.
  if (U_FAILURE(status)) return date.toString(Qt::ISODate);
  std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
  format.setTimeZone(*utc);
  icu::GregorianCalendar calendar(*utc, status);
  calendar.clear();
  // ICU months are zero-based, hence the minus one; clear() beforehand drops the calendar's
  // current time so only these fields count.
  calendar.set(date.year(), date.month() - 1, date.day(), 12, 0, 0);
  const UDate when = calendar.getTime(status);
  if (U_FAILURE(status)) return date.toString(Qt::ISODate);
  icu::UnicodeString out;
  format.format(when, out);
  return fromIcu(out);
}

QString formatWithSkeleton(const QDate& date, const char* skeleton, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return date.toString(Qt::ISODate);
  // The skeleton names the fields wanted; the generator returns the locale's own ordering and
  // punctuation for them.
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
  if (U_FAILURE(status)) return date.toString(Qt::ISODate);
  return formatWithPattern(date, pattern, locale);
}

}  // namespace

SuperCommandBarController::SuperCommandBarController(QObject* parent, platform::Clock* clock)
    : QObject(parent), layoutTimer_((clock ? *clock : platform::Clock::system()).createTimer()) {
  layoutTimer_->setSingleShot(true);
  // The timer replays the widths of the last layoutActions call; before any layout ran it does
  // nothing.
  layoutTimer_->setCallback([this] {
    if (disposed_ || !lastReservedWidth_ || !lastMaxWidth_) return;
    layoutActions(*lastReservedWidth_, *lastMaxWidth_);
  });
}

SuperCommandBarController::~SuperCommandBarController() {
  dispose();
}

void SuperCommandBarController::setActions(const QList<CommandBarActionPtr>& actions) {
  if (disposed_) return;
  if (actions == actions_) return;  // same objects in the same order (pointer comparison)
  // Baselines keep each key's first-seen caption and icon flags. Later lists carrying collapsed
  // copies never overwrite them, so a layout can restore the flags the action came with.
  for (const auto& action : actions) {
    if (!captionBaselines_.contains(action->key))
      captionBaselines_.insert(action->key, action->showTextOnCommandbar);
    if (!iconBaselines_.contains(action->key))
      iconBaselines_.insert(action->key, action->showIconOnCommandbar);
  }
  // A new list must be laid out and published in its own order even when its flags match the last
  // layout's, so the next layout never counts as "unchanged".
  layoutSignature_ = 0;
  // The new list is published at once, before any layout, so the bar can render and measure it;
  // allMeasured_ is reset so the all-measured check runs again.
  publish(actions);
  allMeasured_ = false;
  requestLayout();
}

void SuperCommandBarController::requestLayout() {
  if (disposed_) return;
  // A burst of requests within kLayoutDebounceMs thus leads to a single layout.
  layoutTimer_->start(kLayoutDebounceMs);  // restarts a pending timer
}

bool SuperCommandBarController::isLayoutPending() const {
  return layoutTimer_->isActive();
}

double SuperCommandBarController::effectiveWidth(const SuperCommandbarAction& action) const {
  if (!action.isVisible) return 0;  // hidden actions take no space
  // Collapsed actions count as icon width; unmeasured ones count as kUnmeasuredWidth until the
  // widget reports their size.
  if (collapsed_.contains(action.key)) return kCollapsedWidth;
  return measuredWidths_.value(action.key, kUnmeasuredWidth);
}

double SuperCommandBarController::groupWidth(const Group& group) const {
  double width = 0;
  for (const auto& action : group) width += effectiveWidth(*action);
  return width;
}

double SuperCommandBarController::listWidth(const QList<Group>& groups, double spacing) const {
  double width = 0;
  int counted = 0;
  for (const auto& group : groups) {
    if (!groupHasVisible(group)) continue;
    width += groupWidth(group);
    ++counted;
  }
  // Spacing falls only between counted groups: groups of 100, 80 and 60 at spacing 6 give 240 + 2
  // × 6 = 252.
  return counted == 0 ? 0 : (counted - 1) * spacing + width;
}

void SuperCommandBarController::layoutActions(double reservedWidth, double maxWidth) {
  if (disposed_) return;
  // Stored so the debounce timer and the all-measured pass can rerun the layout with the same
  // widths.
  lastReservedWidth_ = reservedWidth;
  lastMaxWidth_ = maxWidth;
  const double available = maxWidth - reservedWidth;
  // Snapshot of the measurement counter, compared after the next frame to tell whether new widths
  // came in.
  const quint64 serialAtLayout = measurementSerial_;

  // Groups in order of their first member.
  QList<CommandBarActionPtr> sorted = actions_;
  // stable_sort keeps the given order among actions with equal order values.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a->order < b->order; });
  QList<Group> groups;
  QSet<const SuperCommandbarAction*> grouped;
  for (const auto& action : sorted) {
    if (grouped.contains(action.get())) continue;
    Group group;
    // An action without a group id forms its own group. With one, it gathers every still-ungrouped
    // action of that id in sorted order, so the group sits at its first member's place.
    if (!action->groupId) {
      group.append(action);
      grouped.insert(action.get());
    } else {
      for (const auto& other : sorted) {
        if (!grouped.contains(other.get()) && other->groupId == action->groupId) {
          group.append(other);
          grouped.insert(other.get());
        }
      }
    }
    groups.append(group);
  }

  QList<Group> overflow;
  QList<Group> visibleNever;
  QList<Group> visibleSometimes;
  for (const auto& group : groups) {
    // A group's priority is its first member's; members with another priority go wherever the
    // first one goes.
    switch (group.first()->priority) {
      case CommandBarPriority::alwaysOverflow:
        overflow.append(group);
        break;
      case CommandBarPriority::neverOverflow:
        visibleNever.append(group);
        break;
      case CommandBarPriority::sometimesOverflow:
        visibleSometimes.append(group);
        break;
    }
  }
  // The published order puts every neverOverflow group before the sometimesOverflow ones.
  QList<Group> visible = visibleNever + visibleSometimes;
  // The overflow button takes room only when some overflow group has a visible member.
  auto overflowWidth = [&] {
    return std::any_of(overflow.begin(), overflow.end(), groupHasVisible) ? kOverflowButtonWidth : 0.0;
  };
  auto visibleGroupCount = [&] {
    return static_cast<int>(std::count_if(visible.begin(), visible.end(), groupHasVisible));
  };

  const double collapseBudget = available - kCollapseMargin;
  double spacing = kInitialSpacing;
  double total = listWidth(visible, spacing) + overflowWidth();

  // Tighter spacing first.
  if (total > collapseBudget && visibleGroupCount() > 0) {
    // Example: total 520 against a budget of 490 with 5 visible groups gives 6 − 30 / 5 = 0,
    // clamped up to kMinSpacing 2.
    spacing = std::clamp(kInitialSpacing - (total - collapseBudget) / visibleGroupCount(), kMinSpacing,
                         kInitialSpacing);
    total = listWidth(visible, spacing) + overflowWidth();
  }

  // Then captions go, least important first.
  if (total > collapseBudget) {
    // Only visible, collapsible actions that show both icon and caption qualify, and only when not
    // already collapsed.
    QList<CommandBarActionPtr> candidates;
    for (const auto& group : visible) {
      for (const auto& action : group) {
        if (action->isVisible && action->showIconOnCommandbar && action->showTextOnCommandbar &&
            action->isCollapsible && !collapsed_.contains(action->key)) {
          candidates.append(action);
        }
      }
    }
    // Lowest importance collapses first; stable_sort keeps the bar's order among equals.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a->importance < b->importance; });
    for (const auto& action : candidates) {
      if (total <= collapseBudget) break;
      // The saving is the measured width less the icon width, e.g. 120 − 44 = 76. An action at or
      // under 44 saves nothing and stays expanded.
      const double saving = measuredWidths_.value(action->key, kUnmeasuredWidth) - kCollapsedWidth;
      if (saving > 0) {
        collapsed_.insert(action->key);
        total -= saving;
      }
    }
  }

  // Then whole groups move to the overflow menu, least important first.
  if (total > collapseBudget) {
    // Only sometimesOverflow groups can move, lowest first-member importance first; neverOverflow
    // groups stay even when the bar still does not fit.
    QList<Group> movable = visibleSometimes;
    std::stable_sort(movable.begin(), movable.end(), [](const Group& a, const Group& b) {
      return a.first()->importance < b.first()->importance;
    });
    for (const auto& group : movable) {
      if (total <= collapseBudget) break;
      visible.removeOne(group);
      overflow.append(group);
      // The moved group's width leaves the total and the overflow button's fixed width is counted
      // in.
      total = listWidth(visible, spacing) + kOverflowButtonWidth;
    }
  }

  // Give captions back when there is room again.
  const double expandBudget = available - kExpandMargin;
  // Recomputed after the steps above, counting the overflow button only if an overflow group has a
  // visible member.
  total = listWidth(visible, spacing) + overflowWidth();
  if (total < expandBudget && !collapsed_.isEmpty()) {
    QList<CommandBarActionPtr> candidates;
    for (const auto& group : visible) {
      for (const auto& action : group) {
        if (collapsed_.contains(action->key)) candidates.append(action);
      }
    }
    // Only captions of actions still on the bar come back; collapsed keys of groups now in
    // overflow keep their entry.
    auto savingOf = [this](const CommandBarActionPtr& action) {
      return std::max(0.0, measuredWidths_.value(action->key, kUnmeasuredWidth) - kCollapsedWidth);
    };
    // The smallest saving is tried first so the most captions fit; among equal savings the more
    // important action goes first.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
      const double sa = savingOf(a);
      const double sb = savingOf(b);
      if (sa != sb) return sa < sb;
      return a->importance > b->importance;
    });
    for (const auto& action : candidates) {
      // A hidden action, or one no wider than its icon, is uncollapsed unconditionally because it
      // costs no room.
      const double saving = action->isVisible ? savingOf(action) : 0.0;
      if (saving <= 0) {
        collapsed_.remove(action->key);
        continue;
      }
      // Example: total 400, budget 448, savings 20 then 30: the first brings the total to 420, and
      // the second would reach 450, so it stays collapsed.
      if (total + saving <= expandBudget) {
        collapsed_.remove(action->key);
        total += saving;
      }
    }
  }

  // itemSpacingChanged fires only when the spacing really changes.
  if (spacing != spacing_) {
    spacing_ = spacing;
    emit itemSpacingChanged(spacing_);
  }

  QList<CommandBarActionPtr> result;
  size_t signature = 0;
  auto add = [&](const CommandBarActionPtr& action, bool inOverflow) {
    CommandBarActionPtr placed;
    if (inOverflow) {
      // Overflowed actions are copied only when the flag differs; otherwise the same pointer is
      // reused.
      placed = action->isInOverflowMenu ? action : action->copyWithPtr({.isInOverflowMenu = true});
    } else {
      const bool collapsed = collapsed_.contains(action->key);
      // Collapsed actions show only their icon; others get their baseline flags back, or their own
      // flags when no baseline exists.
      const bool showText =
          collapsed ? false : captionBaselines_.value(action->key, action->showTextOnCommandbar);
      const bool showIcon =
          collapsed ? true : iconBaselines_.value(action->key, action->showIconOnCommandbar);
      // A copy is made only when a placement flag differs, so unchanged actions keep their
      // pointers.
      if (action->isInOverflowMenu || action->showTextOnCommandbar != showText ||
          action->showIconOnCommandbar != showIcon) {
        placed = action->copyWithPtr(
            {.isInOverflowMenu = false, .showIconOnCommandbar = showIcon, .showTextOnCommandbar = showText});
      } else {
        placed = action;
      }
    }
    // XOR makes the signature independent of order, so a layout that only reorders actions with
    // the same flags is not published.
    signature ^= qHashMulti(0, placed->key.value(), placed->isInOverflowMenu, placed->showTextOnCommandbar,
                            placed->showIconOnCommandbar, collapsed_.contains(placed->key) ? 1 : 0);
    result.append(placed);
  };
  for (const auto& group : visible)
    for (const auto& action : group) add(action, false);
  for (const auto& group : overflow)
    for (const auto& action : group) add(action, true);

  // Publishing replaces actions_ with the placed copies, and the next layout starts from them;
  // captions and icons are restored from the baselines, not from these copies.
  if (signature != layoutSignature_) {
    layoutSignature_ = signature;
    publish(result);
  }

  // Collapsed captions that might fit once fresh measurements arrive: look again after the next
  // frame, but only when a measurement actually came in, so an idle bar never keeps rescheduling.
  if (!collapsed_.isEmpty() && total <= expandBudget) {
    // A zero-delay single shot runs after the current event processing; a fresh measurement by
    // then bumps measurementSerial_ and leads to another layout.
    QTimer::singleShot(0, this, [this, serialAtLayout] {
      if (!disposed_ && measurementSerial_ != serialAtLayout) requestLayout();
    });
  }
}

void SuperCommandBarController::updateMeasuredWidth(CommandBarKey key, double width) {
  if (disposed_) return;
  const auto it = measuredWidths_.constFind(key);
  if (it == measuredWidths_.constEnd()) {
    // A key's first width always counts. Later reports only widen the stored value, so a narrower
    // report never shrinks it.
    measuredWidths_.insert(key, width);
    ++measurementSerial_;
    requestLayout();
  } else {
    const double widest = std::max(*it, width);
    // Example: stored 100, a report of 100.4 changes nothing, while 101 replaces it and requests a
    // layout.
    if (std::abs(widest - *it) >= 0.5) {
      measuredWidths_.insert(key, widest);
      ++measurementSerial_;
      requestLayout();
    }
  }
  // Counts every key ever measured, including keys of earlier lists. When that first reaches the
  // action count, a layout is queued and changed() fires, once until setActions resets the flag.
  if (!allMeasured_ && !actions_.isEmpty() && measuredWidths_.size() >= actions_.size()) {
    allMeasured_ = true;
    if (lastReservedWidth_ && lastMaxWidth_) {
      // Queued rather than called directly, so the layout runs after the current call has
      // returned.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!disposed_ && lastReservedWidth_ && lastMaxWidth_)
              layoutActions(*lastReservedWidth_, *lastMaxWidth_);
          },
          Qt::QueuedConnection);
    }
    emit changed();
  }
}

std::optional<double> SuperCommandBarController::measuredWidth(CommandBarKey key) const {
  const auto it = measuredWidths_.constFind(key);
  if (it == measuredWidths_.constEnd()) return std::nullopt;
  return *it;
}

int SuperCommandBarController::indexOfKey(CommandBarKey key) const {
  for (int i = 0; i < actions_.size(); ++i)
    if (actions_[i]->key == key) return i;
  return -1;
}

CommandBarActionPtr SuperCommandBarController::getActionByKey(CommandBarKey key) const {
  const int index = indexOfKey(key);
  // nullptr for an unknown key; every mutator below then does nothing.
  return index < 0 ? nullptr : actions_[index];
}

void SuperCommandBarController::publish(QList<CommandBarActionPtr> actions) {
  actions_ = std::move(actions);
  emit actionsChanged();
}

void SuperCommandBarController::replaceAction(const CommandBarActionPtr& action) {
  if (disposed_ || !action) return;
  const int index = indexOfKey(action->key);
  // Only a key already in the list can be replaced, and the new action takes its predecessor's
  // position.
  if (index < 0) return;
  QList<CommandBarActionPtr> next = actions_;
  next[index] = action;
  // The replacement may carry other display flags than the layout gave its predecessor; the next
  // layout must publish its own result rather than find it "unchanged".
  layoutSignature_ = 0;
  publish(std::move(next));
}

void SuperCommandBarController::setState(CommandBarKey key, const SuperCommandBarActionState& state) {
  if (disposed_) return;
  const auto action = getActionByKey(key);
  if (!action) return;
  // A patch giving neither field changes nothing and requests no layout.
  if (!state.isEnabled && !state.badgeCount) return;
  replaceAction(action->copyWithPtr({.isEnabled = state.isEnabled, .badgeCount = state.badgeCount}));
  requestLayout();
}

void SuperCommandBarController::setActionEnabled(CommandBarKey key, bool enabled) {
  // The badge is left as it is.
  setState(key, SuperCommandBarActionState{.isEnabled = enabled});
}

template <class Fn>
void SuperCommandBarController::keepHandler(QList<OwnedHandler<Fn>>& handlers, Fn fn, const QObject* owner) {
  // Gone owners, and what this owner (or, without one, any unowned caller) set before, make room.
  handlers.removeIf([owner](const OwnedHandler<Fn>& h) { return !h.alive() || h.owner == owner; });
  // owned records whether an owner was given at all. A handler whose owner was destroyed counts as
  // gone, while an unowned one stays alive.
  handlers.append(OwnedHandler<Fn>{owner, owner != nullptr, std::move(fn)});
}

template <class Fn>
Fn SuperCommandBarController::currentHandler(const QList<OwnedHandler<Fn>>& handlers) {
  // The newest alive entry wins; entries of destroyed owners are skipped here and removed by the
  // next keepHandler.
  for (auto it = handlers.crbegin(); it != handlers.crend(); ++it)
    if (it->alive()) return it->fn;
  return {};
}

void SuperCommandBarController::setCallbackOnAction(CommandBarKey key, std::function<void()> callback,
                                                    const QObject* owner) {
  if (disposed_) return;
  const auto action = getActionByKey(key);
  if (!action) return;
  // operator[] creates the key's handler list on first use.
  keepHandler(pressHandlers_[key], std::move(callback), owner);
  // The action asks the controller at each press which handler is the current one.
  QPointer<SuperCommandBarController> self(this);
  // The installed onPressed holds only a QPointer and the key. A press after the controller is
  // destroyed does nothing, and a press runs whichever handler is current at that moment.
  replaceAction(action->copyWithPtr({.onPressed = std::function<void()>([self, key] {
                                       if (!self) return;
                                       const std::function<void()> run =
                                           currentHandler(self->pressHandlers_.value(key));
                                       if (run) run();
                                     })}));
}

void SuperCommandBarController::setCallbackOnSplitAction(CommandBarKey key, std::function<void(int)> callback,
                                                         const QObject* owner) {
  if (disposed_) return;
  const auto action = getActionByKey(key);
  if (!action) return;
  keepHandler(splitHandlers_[key], std::move(callback), owner);
  QPointer<SuperCommandBarController> self(this);
  replaceAction(action->copyWithPtr({.onSplitItemSelected = std::function<void(int)>([self, key](int id) {
                                       if (!self) return;
                                       const std::function<void(int)> run =
                                           currentHandler(self->splitHandlers_.value(key));
                                       if (run) run(id);
                                     })}));
}

void SuperCommandBarController::updateDropdownSelectedId(CommandBarKey key, int id) {
  if (disposed_) return;
  const auto action = getActionByKey(key);
  // Non-dropdown actions and an unchanged id are ignored, so nothing is republished.
  if (!action || action->type != CommandBarActionType::dropdown || action->dropdownSelectedId == id) return;
  replaceAction(action->copyWithPtr({.dropdownSelectedId = id}));
}

void SuperCommandBarController::updateDropdownItems(CommandBarKey key,
                                                    const QList<CommandBarDropdownItem>& items) {
  if (disposed_) return;
  const auto action = getActionByKey(key);
  if (!action || action->type != CommandBarActionType::dropdown) return;
  std::optional<int> selected = action->dropdownSelectedId;
  // A selection missing from the new items falls back to the first item; an empty item list keeps
  // the old selection.
  if (!items.isEmpty()) {
    const bool kept =
        selected && std::any_of(items.begin(), items.end(),
                                [&](const CommandBarDropdownItem& i) { return i.id == *selected; });
    if (!kept) selected = items.first().id;
  }
  SuperCommandbarAction next = action->copyWith({.dropdownItems = items});
  // Assigned after copyWith because Changes can set dropdownSelectedId but cannot clear it; this
  // assignment can also carry an empty selection.
  next.dropdownSelectedId = selected;
  replaceAction(makeCommandBarAction(std::move(next)));
  requestLayout();
}

std::optional<ZoneTime> SuperCommandBarController::getDatePickerSelected(CommandBarKey key) const {
  const auto it = datePickerSelections_.constFind(key);
  if (it == datePickerSelections_.constEnd()) return std::nullopt;
  return *it;
}

void SuperCommandBarController::updateDatePickerSelected(CommandBarKey key, const ZoneTime& date,
                                                         const QString& localeName, CommandBarDateView view) {
  if (disposed_) return;
  const auto action = getActionByKey(key);
  if (!action || action->type != CommandBarActionType::datePicker) return;
  // The full ZoneTime is kept for getDatePickerSelected, while the label uses only its calendar
  // date.
  datePickerSelections_.insert(key, date);
  replaceAction(action->copyWithPtr({.label = formatDatePickerLabel(date.date(), localeName, view)}));
}

QString SuperCommandBarController::formatDatePickerLabel(const QDate& date, const QString& localeName,
                                                         CommandBarDateView view) {
  if (!date.isValid()) return {};
  switch (view) {
    case CommandBarDateView::day:
      return formatWithSkeleton(date, "yMMMMd", icuLocale(localeName));
    case CommandBarDateView::week:
    case CommandBarDateView::workWeek: {
      // Week ranges are always written the German way, whatever the language.
      const icu::Locale german("de");
      // dayOfWeek runs from 1 for Monday to 7 for Sunday, so 1 − dayOfWeek steps back to Monday; a
      // Thursday (4) moves back 3 days.
      const QDate monday = date.addDays(1 - date.dayOfWeek());
      const QDate sunday = monday.addDays(6);
      // Joined with an en dash: the first day number alone, the second with month and year.
      return formatWithPattern(monday, icu::UnicodeString("d"), german) + QChar(0x2013) +
             formatWithPattern(sunday, icu::UnicodeString("d MMMM y"), german);
    }
    case CommandBarDateView::month:
    case CommandBarDateView::schedule:
      // Month and schedule views leave the switch and use the month-and-year skeleton below.
      break;
  }
  return formatWithSkeleton(date, "yMMMM", icuLocale(localeName));
}

void SuperCommandBarController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Only the debounce timer is stopped; queued and posted callbacks check disposed_ themselves.
  layoutTimer_->stop();
}

}  // namespace velmora
