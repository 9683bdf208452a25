#pragma once

#include <QPointer>
#include <QToolButton>

#include "platform/state/consumer_binding.h"

namespace velmora {

// The account button of narrow layouts: the active tenant's initials (an account icon while the
// tenants load, an error icon when they failed); pressing it opens the account menu in a sheet
// at the bottom of the window.
class MobileAccountButton : public QToolButton {
  Q_OBJECT
 public:
  explicit MobileAccountButton(platform::ProviderContainer* container = nullptr, QWidget* parent = nullptr);

  // The open sheet, if any.
  QWidget* sheet() const { return sheet_; }
  void openSheet();
  void closeSheet();

 private:
  void refresh();

  platform::ProviderContainer* container_;
  QPointer<QWidget> sheet_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
