#pragma once

#include "platform/state/async_value.h"
#include "platform/state/detail/core.h"

#include <memory>
#include <type_traits>

namespace velmora::platform {

template <class T, class U, class F>
class Selected;

// A provider or family member whose value of type T can be read, watched and listened to.
template <class T>
class Listenable : public detail::ProviderTarget {
 public:
  using Value = T;

  // Watch or listen to a part of the value only: dependents are told when the part changes.
  //   ref.watch(sessionProvider.select([](const Session& s) { return s.activeTenantId; }))
  template <class F>
  auto select(F f) const {
    using U = std::decay_t<std::invoke_result_t<const F&, const T&>>;
    return Selected<T, U, F>(this->address(), std::move(f));
  }
};

// A listenable whose value is an AsyncValue<T>; its result can also be awaited (`future`).
template <class T>
class AsyncListenable : public Listenable<AsyncValue<T>> {};

// A provider or family member that holds a notifier of type N.
template <class N>
class NotifierSource {
 public:
  virtual ~NotifierSource() = default;
  virtual detail::NodeAddress notifierAddress() const = 0;
};

template <class T, class U, class F>
class Selected {
 public:
  using Source = T;
  using Value = U;
  Selected(detail::NodeAddress a, F f)
      : def_(a.def),
        key_(a.key ? std::shared_ptr<detail::FamilyKey>(a.key->clone()) : nullptr),
        f_(std::move(f)) {}
  detail::NodeAddress address() const { return {def_, key_.get()}; }
  std::unique_ptr<detail::Selector> makeSelector() const {
    return std::make_unique<detail::SelectorOf<T, U, F>>(f_);
  }
  U apply(const T& value) const { return f_(value); }

 private:
  const detail::ProviderDef* def_;
  std::shared_ptr<detail::FamilyKey> key_;
  F f_;
};

namespace detail {
// Implemented by the behaviors of notifier providers.
template <class N>
class NotifierHolder {
 public:
  virtual ~NotifierHolder() = default;
  virtual N& notifier() = 0;
};

template <class N>
N& notifierOf(Node* n) {
  auto* holder = dynamic_cast<NotifierHolder<N>*>(behaviorOf(n));
  if (!holder) throwDisposed("not a notifier provider");
  return holder->notifier();
}
}  // namespace detail

}  // namespace velmora::platform
