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

 private:
  std::vector<AppTabId> tabs_;
  std::optional<int> selected_;
  QVBoxLayout* column_ = nullptr;
  std::vector<QToolButton*> buttons_;
  std::function<void(int)> onTabSelected_;
};

}  // namespace velmora
