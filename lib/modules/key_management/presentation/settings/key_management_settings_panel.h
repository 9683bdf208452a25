#pragma once
// The settings panel of the key-management tab: a list of four settings screens, each opened in
// place with a back button; the close button hands back to whoever slid the panel in.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/state/consumer_binding.h"

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velmora {

class AppLocalizations;

class KeyManagementSettingsPanel : public QWidget {
  Q_OBJECT
 public:
  KeyManagementSettingsPanel(platform::ProviderContainer& providers, int64_t tenantId,
                             std::function<void()> onClose, QWidget* parent = nullptr);

  // The open tab (0 catalogue, 1 key categories, 2 types of use, 3 export template), none on the list.
  std::optional<int> openTabIndex() const { return openTab_; }
  void openTab(int index);
  void showTabList();

  // The open tab's screen, or null on the list.
  QWidget* currentScreen() const { return screen_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* closeButton() const { return close_; }
  QLabel* titleLabel() const { return title_; }
  QList<QPushButton*> tabButtons() const { return tabButtons_; }
  // While the new content fades in.
  bool isSwitching() const;

 protected:
  // Escape goes back to the list, and on the list closes the panel; Up and Down move between the
  // list's buttons.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void retranslate(const AppLocalizations& l10n);
  void fadeIn(QWidget* content);

  platform::ProviderContainer& providers_;
  int64_t tenantId_;
  std::function<void()> onClose_;
  std::optional<int> openTab_;
  const AppLocalizations* texts_ = nullptr;
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* list_ = nullptr;
  QLabel* listHeadline_ = nullptr;
  QLabel* listIntro_ = nullptr;
  QList<QPushButton*> tabButtons_;
  QWidget* screen_ = nullptr;
  QPointer<QPropertyAnimation> fade_;
  platform::ConsumerBinding binding_;  // last: it goes first
};

}  // namespace velmora
