#pragma once

#include <QPointer>
#include <QWidget>

#include "core/shell/module_descriptor.h"
#include "platform/router/route.h"
#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

// The main view of the key-management tab: a progress indicator while no tenant is active, else
// the routed page. `isRoot` tells whether the location is the tab's root.
class KeyManagementShell : public QWidget {
  Q_OBJECT
 public:
  KeyManagementShell(QWidget* child, bool isRoot, platform::ProviderContainer* container,
                     QWidget* parent = nullptr);
  QWidget* child() const { return child_; }
  bool isRoot() const { return isRoot_; }

 private:
  void refresh();

  QPointer<QWidget> child_;
  bool isRoot_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  platform::ConsumerBinding binding_;
};

// "/key-management" (named "key_management") and "/key-management/distribution/:id" (named
// "key_management_detail"), both showing the distribution form, in one shell.
std::vector<platform::Route> keyManagementRoutes(platform::ProviderContainer* container,
                                                 const ModuleDescriptor::FrameFactory& frame);

// The module: its widget-free core, routes, drawer, command bars and result view.
ModuleDescriptor keyManagementModule();

}  // namespace velmora
