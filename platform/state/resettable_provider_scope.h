#pragma once

#include "platform/state/provider_container.h"
#include "platform/state/providers.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::platform {

// The reset function of the enclosing ResettableProviderScope. Outside a scope reading it
// fails with ProviderNotImplementedError.
inline const auto resetScopeProvider = Provider<std::function<void()>>(
    [](Ref&) -> std::function<void()> {
      throw ProviderNotImplementedError(
          "resetScopeProvider is only available inside a ResettableProviderScope");
    },
    {.name = "resetScopeProvider", .keepAlive = true});

// Holds the whole provider state in one container that can be thrown away at once.
//
// `reset()` increments the counter, disposes every instance of the current container
// (dependents first; their dispose hooks run and their timers and pending calls end with their
// builds) and starts a new, empty container with the same overrides. Objects outside the
// container survive. Views rebuild on `containerReset`. The old container object itself is
// deleted at the end of the turn, so a reset requested from inside a provider is safe.
class ResettableProviderScope : public QObject {
  Q_OBJECT
 public:
  explicit ResettableProviderScope(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
  ~ResettableProviderScope() override;

  int counter() const { return counter_; }
  ProviderContainer& container() { return *container_; }
  void reset();

 signals:
  void containerReset(int counter);

 private:
  std::unique_ptr<ProviderContainer> makeContainer();
  std::vector<ProviderOverride> overrides_;
  int counter_ = 0;
  std::unique_ptr<ProviderContainer> container_;
};

}  // namespace velmora::platform
