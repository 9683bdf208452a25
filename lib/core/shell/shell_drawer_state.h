#pragma once

#include <QString>

#include "platform/state/provider_subscription.h"
#include "shared/layout/feature_shell_drawer_state.h"

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// A module's drawer state as the page frame reads it, backed by the module's shell controller.
class ShellDrawerState : public FeatureShellDrawerState {
  Q_OBJECT
 public:
  ShellDrawerState(platform::ProviderContainer* container, QString moduleKey, QObject* parent = nullptr);

  double drawerWidth() const override;
  bool isCollapsed() const override;
  void setDrawerWidth(double width) override;
  void collapseDrawer() override;
  void expandDrawer() override;

 private:
  platform::ProviderContainer* container_;
  QString moduleKey_;
  platform::ProviderSubscription subscription_;
};

}  // namespace velmora
