#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "modules/search/state/search_input_notifier.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_subscription.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPropertyAnimation;
class QMouseEvent;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class ChipSelector;
class FilterSearchPanel;
class LoadFailurePanel;
class SearchHitList;

// The global search box of the title bar and the panel that floats under it while it is in use:
// the quick-result face (category chips, recent searches or top results) or the filter face (the
// category's fields, contained and excluded text). Both only read the search input of the active
// tenant and call its operations. Keys in the box: typing searches, Down and Up move through the
// listed hits, Enter opens the current hit or runs the search, Escape closes the panel.
class SearchPanelOverlay : public QWidget {
  Q_OBJECT
 public:
  SearchPanelOverlay(platform::ProviderContainer* container, std::function<void()> onSearchClosed = {},
                     QWidget* parent = nullptr);
  ~SearchPanelOverlay() override;

  QLineEdit* input() const { return input_; }
  QToolButton* filterButton() const { return filterButton_; }
  QToolButton* runButton() const { return runButton_; }
  QToolButton* resetButton() const { return resetButton_; }
  // The floating panel while it is shown, else null.
  QWidget* panel() const;
  // Its faces' parts (null while not shown).
  ChipSelector* chips() const;
  SearchHitList* topResults() const { return topResults_; }
  QListWidget* recentList() const { return recentList_; }
  QLabel* panelMessage() const { return panelMessage_; }
  // The mark the field shows while the search state holds a failure (its text the failure's).
  QAction* errorMark() const { return errorMark_; }
  FilterSearchPanel* filterPanel() const { return filterPanel_; }

  // Gives the box the keyboard focus (the shell's Ctrl+E).
  void forceRequestFocus();
  // The search input the box works on (none without an active tenant).
  std::optional<SearchInputKey> inputKey() const { return key_; }
  // Whether the search input has its first state.
  bool isReady() { return state() != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Panel;
  class OutsideClicks;
  void pressedAnywhere(QObject* watched, QMouseEvent* event);
  SearchInputNotifier* notifier();
  const SearchInputState* state();
  void refresh();
  void syncFromState();
  // Opens the panel for entry: the filter face when filters are set, unless the box was reached
  // for typing (Ctrl+E), which shows the quick-result face and keeps the keyboard in the box.
  void openForEntry(bool forTyping = false);
  QCoro::Task<void> openFilterPanel();
  void showPanel(bool show);
  void rebuildPanel();
  // Empties the panel's column (all but keep) and forgets the faces it held.
  void clearPanelColumn(QWidget* keep = nullptr);
  // The search input could not start: the field's mark and, while the panel is wanted, a panel
  // that says so with a button that starts it again.
  void showStartFailure();
  void buildQuickFace(const SearchInputState& state);
  void placePanel();
  void closePanel();
  QCoro::Task<void> submitAndClose(bool applyParsedFiltersFromQuery);
  void onChipChanged(std::optional<QSet<int>> selection);
  void updateHint();
  void retranslate();

  platform::ProviderContainer* container_;
  std::function<void()> onSearchClosed_;
  QLineEdit* input_ = nullptr;
  QToolButton* filterButton_ = nullptr;
  QToolButton* runButton_ = nullptr;
  QToolButton* resetButton_ = nullptr;
  // The field's failure mark: inside the field, so that the bar keeps its width.
  QAction* errorMark_ = nullptr;
  QPointer<Panel> panel_;
  QPointer<QPropertyAnimation> resizeAnimation_;
  OutsideClicks* outsideClicks_ = nullptr;
  QVBoxLayout* panelColumn_ = nullptr;
  QPointer<ChipSelector> chips_;
  QStringList chipItems_;  // what chips_ shows
  SearchHitList* topResults_ = nullptr;
  QListWidget* recentList_ = nullptr;
  QLabel* panelMessage_ = nullptr;
  FilterSearchPanel* filterPanel_ = nullptr;
  QPointer<LoadFailurePanel> startFailure_;
  std::optional<SearchInputKey> key_;
  std::optional<platform::ProviderSubscription> subscription_;
  std::optional<SearchInputState> shown_;  // the state the panel was built from
  QString lastTyped_;
  bool panelWanted_ = false;
  bool preparingFilters_ = false;
  bool pressOpened_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
