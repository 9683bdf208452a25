#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/shell/app_tab_items.h"

class QButtonGroup;
class QFontMetrics;
class QToolButton;
class QVBoxLayout;

namespace velmora {

// The navigation rail of the desktop layout: one destination per visible tab, labels shown.
// For the keyboard the rail is one stop of the window's Tab chain, after the title bar and before
// the page: Tab reaches the selected destination (or the one the keyboard was on), the arrow keys
// (and Home, End) move between the destinations, Enter or Space opens the one with the focus.
class MainNavigation : public QWidget {
  Q_OBJECT
 public:
  explicit MainNavigation(QWidget* parent = nullptr);

  // Shows the tabs (in the given order) with the selection; texts from `l10n`.
  void setTabs(const std::vector<AppTabId>& tabs, std::optional<int> selectedIndex, const AppLocalizations& l10n);
  void setOnTabSelected(std::function<void(int)> callback) { onTabSelected_ = std::move(callback); }

  const std::vector<AppTabId>& tabs() const { return tabs_; }
  std::optional<int> selectedIndex() const { return selected_; }
  QToolButton* button(int index) const;

  // The width a destination's button gives its label.
  static int labelWidth(const QToolButton* button);
  // The label's words on lines no wider than `width` (joined by line breaks); empty when a word alone
  // is wider.
  static QString wrappedLabel(const QString& label, const QFontMetrics& metrics, int width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<AppTabId> tabs_;
  std::optional<int> selected_;
  QVBoxLayout* column_ = nullptr;
  std::vector<QToolButton*> buttons_;
  std::function<void(int)> onTabSelected_;

  // Makes the destination the rail's one Tab stop.
  void setTabStop(int index);
  // Moves the keyboard to the destination (and the Tab stop with it).
  void focusButton(int index);
  // Links the destinations into the window's Tab chain right after the rail itself.
  void linkIntoTabChain();
  int tabStop_ = 0;
};

}  // namespace velmora
