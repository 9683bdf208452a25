#pragma once

#include <QPointer>
#include <QWidget>

#include "core/shell/module_descriptor.h"
#include "platform/router/route.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QStackedLayout;

namespace velmora {

class LoadFailurePanel;

// The main view of the work-time module: waits for the tenant's work-time start (a progress
// indicator with the loading text, or the error), then shows the routed tab; while the start
// could not load the entries, their load failure with a button to load again.
class WorktimeShell : public QWidget {
  Q_OBJECT
 public:
  WorktimeShell(QWidget* child, platform::ProviderContainer* container, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 private:
  void refresh();

  QPointer<QWidget> child_;
  QStackedLayout* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* loading_ = nullptr;
  QLabel* loadingText_ = nullptr;
  QLabel* error_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  int64_t tenant_ = 0;
  platform::ConsumerBinding binding_;
};

// "/worktime" and "/worktime/actions" (entries), "/worktime/work", "/worktime/holiday" and
// "/worktime/absence" in one shell around the module frame.
std::vector<platform::Route> worktimeRoutes(platform::ProviderContainer* container,
                                            const ModuleDescriptor::FrameFactory& frame);

// The module: its widget-free core, routes, drawer and command bars.
ModuleDescriptor worktimeModule();

}  // namespace velmora
