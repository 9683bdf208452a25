#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::platform {
class Clock;
}

namespace velmora {

// The account menu: who is signed in with the logout, the tenants the user may work for (the
// active one first, the others with a switch) and the interface language. `close` closes
// whatever shows it (the title bar's popup or the bottom sheet).
class AccountTenantMenu : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeaderLongPressMs = 500;
  static constexpr int kTenantHoldMs = 2000;

  AccountTenantMenu(platform::ProviderContainer* container, std::function<void()> close,
                    platform::Clock* clock = nullptr, QWidget* parent = nullptr);
  ~AccountTenantMenu() override;

  // Pieces, for the keyboard and for tests.
  QLabel* userNameLabel() const { return userName_; }
  QPushButton* logoutButton() const { return logout_; }
  QWidget* header() const { return header_; }
  QWidget* tenantPart() const { return content_; }

  void logout();
  void selectTenant(int64_t tenantId);
  // Puts the keyboard on the picked language, and there again whenever the picker is built anew.
  void focusLanguage();

 private:
  void refresh();
  void rebuildTenantPart();
  QWidget* buildTenantRow(int64_t id, const QString& name, bool selectable, QWidget* parent);
  QWidget* buildLanguagePicker(QWidget* parent);
  QCoro::Task<void> runLogout();

  platform::ProviderContainer* container_;
  std::function<void()> close_;
  platform::Clock* clock_;
  QWidget* header_ = nullptr;
  QLabel* userName_ = nullptr;
  QPushButton* logout_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  std::optional<int64_t> userId_;
  bool focusLanguage_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
