#include "platform/state/resettable_provider_scope.h"

#include <QTimer>

namespace velmora::platform {

ResettableProviderScope::ResettableProviderScope(std::vector<ProviderOverride> overrides, QObject* parent)
    : QObject(parent), overrides_(std::move(overrides)), container_(makeContainer()) {}

ResettableProviderScope::~ResettableProviderScope() = default;

std::unique_ptr<ProviderContainer> ResettableProviderScope::makeContainer() {
  std::vector<ProviderOverride> overrides = overrides_;
  QPointer<ResettableProviderScope> self(this);
  overrides.push_back(resetScopeProvider.overrideWithValue([self] {
    if (self) self->reset();
  }));
  return std::make_unique<ProviderContainer>(std::move(overrides));
}

void ResettableProviderScope::reset() {
  ++counter_;
  std::unique_ptr<ProviderContainer> old = std::move(container_);
  old->end();
  container_ = makeContainer();
  // Code of the old container may still be on the stack: free it at the end of the turn.
  QTimer::singleShot(0, [old = std::shared_ptr<ProviderContainer>(std::move(old))] {});
  emit containerReset(counter_);
}

}  // namespace velmora::platform
