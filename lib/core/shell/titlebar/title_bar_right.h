#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;
class QToolButton;

namespace velmora {

class AccountChip;

// The right end of the title bar: the theme switch and the account chip with its menu.
class TitleBarRight : public QWidget {
  Q_OBJECT
 public:
  explicit TitleBarRight(platform::ProviderContainer* container, QWidget* parent = nullptr);

  QToolButton* themeButton() const { return themeButton_; }
  QWidget* accountChip() const { return chip_; }
  QLabel* userNameLabel() const { return userName_; }
  QLabel* avatarLabel() const { return avatar_; }
  bool isMenuOpen() const { return menu_ != nullptr; }
  QWidget* menu() const { return menu_; }

  // Opens the menu, or closes it when open.
  void toggleMenu();
  // The application's settings: opens the menu (when closed) with the keyboard on the language
  // picked there.
  void showSettings();

  // Whether the theme shows dark now (the system mode follows the platform palette).
  static bool isDarkNow(platform::ProviderContainer* container);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void openMenu();
  void closeMenu();

  platform::ProviderContainer* container_;
  QToolButton* themeButton_ = nullptr;
  QWidget* chip_ = nullptr;
  QLabel* userName_ = nullptr;
  QLabel* avatar_ = nullptr;
  QPointer<QWidget> menu_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
