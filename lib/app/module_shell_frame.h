#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <QWidget>

#include "core/shell/app_tab_items.h"
#include "platform/state/consumer_binding.h"

namespace velmora {

class FeatureShellGuard;
class BaseFeatureShellLayout;

// A module's page frame behind its permission gate: drawer, command bars and result view from
// the module's descriptor in the scope's module list, the given main view, and the debug console
// when it is on. Selecting the tab again calls the descriptor's activation hook. While the active
// tenant does not grant the module, the module's views kept in the frame hold still: they do not
// follow the switch to that tenant, so nothing of the module is asked for it.
class ModuleShellFrame : public QWidget {
  Q_OBJECT
 public:
  ModuleShellFrame(AppTabId tab, QWidget* mainView, platform::ProviderContainer* container, QWidget* parent = nullptr);

  FeatureShellGuard* guard() const { return guard_; }
  // The page frame while the module is permitted, else null.
  BaseFeatureShellLayout* layout() const;

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  void refresh();
  // Whether the widget is a stop of this frame that Tab (or Shift+Tab, `next` false) may move to
  // from `current`, by the rules the window's own Tab chain follows.
  bool takesTabFrom(QWidget* candidate, QWidget* current, bool next) const;
  bool grantsActiveTenant() const;
  void followGrant();

  AppTabId tab_;
  platform::ProviderContainer* container_;
  bool tabStaysInPage_ = false;
  bool seeded_ = false;
  std::optional<int64_t> lastTenant_;
  std::shared_ptr<const void> lastPermissions_;
  std::optional<int> seenTick_;
  bool held_ = false;
  FeatureShellGuard* guard_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
