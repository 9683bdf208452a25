/*
 * Adapts a module's shell controller to the page frame's drawer interface, keyed by the module's
 * key. Reads and writes go straight to the provider container each time, so the controller stays
 * the single holder of width and collapse state, and every change of that state is passed on as
 * `changed()`.
 */
#include "core/shell/shell_drawer_state.h"

#include <QPointer>

#include "core/providers/shell_provider.h"

namespace velmora {

ShellDrawerState::ShellDrawerState(platform::ProviderContainer* container, QString moduleKey, QObject* parent)
    : FeatureShellDrawerState(parent), container_(container), moduleKey_(std::move(moduleKey)) {
  // The listener checks this guard, so a notification arriving once the object is gone emits
  // nothing.
  QPointer<ShellDrawerState> self(this);
  subscription_ = container_->listen(shellControllerProvider(moduleKey_),
                                     [self](const ShellState*, const ShellState&) {
                                       if (self) emit self->changed();
                                     });
}

// Read fresh on each call rather than cached, so the value is never older than the controller's.
double ShellDrawerState::drawerWidth() const { return container_->read(shellControllerProvider(moduleKey_)).drawerWidth; }

bool ShellDrawerState::isCollapsed() const { return container_->read(shellControllerProvider(moduleKey_)).isCollapsed; }

// Writes only reach the controller; the frame sees the new width when the listener above emits
// `changed()`.
void ShellDrawerState::setDrawerWidth(double width) {
  container_->notifier(shellControllerProvider(moduleKey_)).setDrawerWidth(width);
}

void ShellDrawerState::collapseDrawer() { container_->notifier(shellControllerProvider(moduleKey_)).collapseDrawer(); }

void ShellDrawerState::expandDrawer() { container_->notifier(shellControllerProvider(moduleKey_)).expandDrawer(); }

}  // namespace velmora
