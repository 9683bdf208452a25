#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QMargins>
#include <QWidget>

#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QVBoxLayout;

namespace velmora {

// What the holiday and absence tabs have in common: a frame showing the progress, the error or
// the content, and content of one summary card (a doughnut with texts in its centre, then what
// the tab writes beneath it) followed by the list of the year's periods. The subclass builds the
// content in `refresh()`, which runs again whenever what it watched changes or the theme switches.
class WorktimeTimeOffTab : public QWidget {
  Q_OBJECT
 public:
  WorktimeTabFrame* frame() const { return frame_; }
  WorktimeDoughnut* doughnut() const { return doughnut_; }
  QWidget* content() const { return built_; }

 protected:
  WorktimeTimeOffTab(const QString& objectName, platform::ProviderContainer* container, QWidget* parent);
  // Builds the content the first time; the subclass calls it at the end of its constructor.
  void start() { binding_.rebuild(); }
  virtual void refresh() = 0;

  // The active tenant, watched; 0, with the progress shown, while there is none.
  int64_t watchTenant();
  // The texts of the chosen language, watched.
  const AppLocalizations& watchTexts();
  // New content named `contentName` holding the card `cardName`, with a new doughnut of these
  // segments and `caption` at the top of its centre. Returns the card: the tab adds its lines.
  WorktimeCard* startSummary(const QString& contentName, const QString& cardName,
                             const std::vector<WorktimeDoughnut::Segment>& segments, const QString& caption);
  // A figure in the doughnut's centre, below what is there, in `color`.
  QLabel* addCentreFigure(const QString& text, double pointSize, QFont::Weight weight,
                          const QString& objectName, const QColor& color);
  // Adds the card, then a tile per period (the icon and the value told for it) or `emptyText`, and
  // shows the content.
  void finishWithPeriods(WorktimeCard* card, const IconGlyph& icon, const std::vector<TimeOffRange>& periods,
                         const std::function<QString(const TimeOffRange&)>& valueOf, const QString& emptyText,
                         const std::optional<QMargins>& listMargins = std::nullopt);

  // What `refresh()` watches.
  platform::ConsumerBinding& binding() { return binding_; }

 private:
  WorktimeTabFrame* frame_ = nullptr;
  WorktimeDoughnut* doughnut_ = nullptr;
  QWidget* built_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  platform::ConsumerBinding binding_;  // declared last: it goes first
};

}  // namespace velmora
