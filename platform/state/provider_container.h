#pragma once

#include "platform/state/provider_override.h"
#include "platform/state/provider_subscription.h"
#include "platform/state/ref.h"

#include <memory>
#include <vector>

namespace velmora::platform {

// Holds the instances of providers. Providers are global declarations; each container builds
// its own instances on first use and disposes them when unused (auto-dispose, at the end of
// the event-loop turn) or when the container goes (dependents before what they depend on).
//
// Changes propagate lazily and without glitches: a change marks dependents as stale, reading a
// stale instance rebuilds what is needed first, and at the end of the turn (or on `flush()`)
// every instance that has listeners is brought up to date and its listeners told.
class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  template <class T>
  T read(const Listenable<T>& p) {
    return detail::valueOf<T>(detail::readNode(*impl_, p.address()));
  }
  template <class T, class U, class F>
  U read(const Selected<T, U, F>& s) {
    return s.apply(detail::valueOf<T>(detail::readNode(*impl_, s.address())));
  }
  template <class N>
  N& notifier(const NotifierSource<N>& p) {
    return detail::notifierOf<N>(detail::readNode(*impl_, p.notifierAddress()));
  }
  // The result of an asynchronous provider once it has one; the instance is kept alive while awaited.
  template <class T>
  QCoro::Task<T> future(const AsyncListenable<T>& p) {
    return detail::awaitAsync<T>(detail::holdNode(detail::readNode(*impl_, p.address())));
  }
  // `fn(const T* previous, const T& next)` on every change until the subscription closes.
  template <class T, class Fn>
  [[nodiscard]] ProviderSubscription listen(const Listenable<T>& p, Fn fn, ListenOptions options = {}) {
    return ProviderSubscription(detail::listenNode(
        *impl_, p.address(), detail::typedListener<T>(std::move(fn)), std::move(options), nullptr, nullptr));
  }
  template <class T, class U, class F, class Fn>
  [[nodiscard]] ProviderSubscription listen(const Selected<T, U, F>& s, Fn fn, ListenOptions options = {}) {
    return ProviderSubscription(detail::listenNode(*impl_, s.address(),
                                                   detail::typedListener<U>(std::move(fn)),
                                                   std::move(options), s.makeSelector(), nullptr));
  }

  // Throws away the instance (one family member, or all members of a family): its dispose hooks
  // run now, and it is built again on the next read (at the end of the turn if it has listeners).
  void invalidate(const detail::ProviderTarget& target);
  // Invalidates and reads again.
  template <class T>
  T refresh(const Listenable<T>& p) {
    invalidate(p);
    return read(p);
  }
  // Whether an instance currently exists (for tests and diagnostics).
  bool exists(const detail::ProviderTarget& target) const;

  // Runs the end-of-turn work now: brings listened instances up to date, tells listeners and
  // bound widgets, disposes unused instances.
  void flush();
  // Disposes every instance, dependents first; the container is empty afterwards.
  void disposeAll();
  // Ends the container for good (its scope was reset): every instance is disposed, and handles
  // (ScopeHandle) no longer hand it out. The object itself may live until the end of the turn.
  void end();
  bool ended() const;
  // The container behind `impl` while it exists and has not ended, otherwise null.
  static ProviderContainer* liveFacade(const std::weak_ptr<detail::ContainerImpl>& impl);

  detail::ContainerImpl& impl() { return *impl_; }
  std::weak_ptr<detail::ContainerImpl> implHandle() const { return impl_; }

 private:
  std::shared_ptr<detail::ContainerImpl> impl_;
};

}  // namespace velmora::platform
