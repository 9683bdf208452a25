#pragma once

#include "platform/state/keep_alive_link.h"
#include "platform/state/listenable.h"
#include "platform/state/provider_errors.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace velmora::platform {

namespace detail {
// Adapts a typed callback (const T* previous, const T& next) to the erased listener.
template <class T, class Fn>
RawListener typedListener(Fn fn) {
  return [fn = std::move(fn)](const void* previous, const void* next) mutable {
    fn(static_cast<const T*>(previous), *static_cast<const T*>(next));
  };
}

// Suspends until the instance changes or goes away. Holds a plain pointer: the awaiting frame
// owns the handle (g++ 12 mishandles awaiters with non-trivial members in some frames).
struct NextChange {
  NodeHandle* handle;
  bool await_ready() const noexcept { return handle->node == nullptr; }
  void await_suspend(std::coroutine_handle<> h) {
    onNextChange(handle->node, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};

// The data of an asynchronous instance once it is not loading; rethrows its error.
template <class T>
QCoro::Task<T> awaitAsync(std::shared_ptr<NodeHandle> handle) {
  for (;;) {
    if (!handle->node) throwDisposed("awaited provider was disposed");
    refreshNode(handle->node);
    if (!handle->node) throwDisposed("awaited provider was disposed");
    const AsyncValue<T>& value = valueOf<AsyncValue<T>>(handle->node);
    if (!value.isLoading()) {
      AsyncValue<T> result = value;
      handle.reset();  // the awaited instance may go even while this task object lives on
      if (result.hasError()) std::rethrow_exception(result.error());
      co_return *result.valueOrNull();
    }
    co_await NextChange{handle.get()};
  }
}
}  // namespace detail

// What a provider's build is given: its way to the other providers and to its own lifecycle.
//
// A Ref belongs to one build. After the instance is rebuilt or disposed the Ref is no longer
// `mounted()`: watching or reading through it then throws ProviderDisposedError, so code after a
// `co_await` checks `mounted()` first. Everything a build registers (dispose hooks, listeners,
// keep-alive links, objects parented to `lifetime()`) ends with the build.
class Ref : public std::enable_shared_from_this<Ref> {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref();

  // The value of `p`; this build runs again when it changes.
  template <class T>
  T watch(const Listenable<T>& p) {
    return detail::valueOf<T>(detail::watchNode(*this, p.address(), detail::EdgeMode::value, nullptr));
  }
  // A part of the value of a provider; this build runs again when that part changes.
  template <class T, class U, class F>
  U watch(const Selected<T, U, F>& s) {
    auto selector = s.makeSelector();
    detail::Node* n = detail::watchNode(*this, s.address(), detail::EdgeMode::value, std::move(selector));
    return s.apply(detail::valueOf<T>(n));
  }
  // The value of `p` without depending on it.
  template <class T>
  T read(const Listenable<T>& p) {
    return detail::valueOf<T>(detail::readNode(checkedContainer(), p.address()));
  }
  // The notifier of a notifier provider (no dependency).
  template <class N>
  N& notifier(const NotifierSource<N>& p) {
    return detail::notifierOf<N>(detail::readNode(checkedContainer(), p.notifierAddress()));
  }
  // The result of an asynchronous provider once it has one (its error is rethrown). This build
  // runs again when that provider starts a new result, not when the awaited one arrives.
  template <class T>
  QCoro::Task<T> future(const AsyncListenable<T>& p) {
    detail::Node* n = detail::watchNode(*this, p.address(), detail::EdgeMode::future, nullptr);
    return detail::awaitAsync<T>(detail::holdNode(n));
  }
  // Calls `fn(const T* previous, const T& next)` on every change of `p` while this build lives.
  template <class T, class Fn>
  void listen(const Listenable<T>& p, Fn fn, ListenOptions options = {}) {
    addSubscription(detail::listenNode(checkedContainer(), p.address(),
                                       detail::typedListener<T>(std::move(fn)), std::move(options), nullptr,
                                       this));
  }
  template <class T, class U, class F, class Fn>
  void listen(const Selected<T, U, F>& s, Fn fn, ListenOptions options = {}) {
    addSubscription(detail::listenNode(checkedContainer(), s.address(),
                                       detail::typedListener<U>(std::move(fn)), std::move(options),
                                       s.makeSelector(), this));
  }

  // Runs when this build ends (rebuild or disposal), in reverse order of registration.
  void onDispose(std::function<void()> fn);
  // False once the instance was rebuilt or disposed.
  bool mounted() const;
  // Rebuilds this instance (at once when read, else at the end of the turn).
  void invalidateSelf();
  // Invalidates another provider, one family member, or every member of a family.
  void invalidate(const detail::ProviderTarget& target);
  // Keeps this (auto-disposed) instance alive after its last watcher left, until the link is closed.
  KeepAliveLink keepAlive();
  // An object that is deleted when this build ends: parent timers and connection contexts to it.
  QObject* lifetime();
  // The container this build runs in.
  ProviderContainer& container();

 private:
  friend class detail::ContainerImpl;
  friend bool detail::refMounted(const Ref&);
  friend detail::Node* detail::refNode(const Ref&);
  friend detail::ContainerImpl& detail::containerOf(Ref&);
  Ref(detail::ContainerImpl* container, detail::Node* node);
  detail::ContainerImpl& checkedContainer();
  void addSubscription(std::shared_ptr<detail::SubscriptionState> s);
  void end();  // runs the hooks and closes everything; called by the container

  detail::ContainerImpl* container_;
  detail::Node* node_;  // null once this build ended
  std::vector<std::function<void()>> disposeHooks_;
  std::vector<std::shared_ptr<detail::SubscriptionState>> subscriptions_;
  QObject* lifetime_ = nullptr;
};

}  // namespace velmora::platform
