#pragma once

// Reaching a scope's state across an await.
//
// A sign-out or a tenant switch resets the scope: its provider container ends (every instance is
// disposed, the container is freed at the end of that turn) and the widgets built on it go. Code
// that awaits the backend or a dialog and then touches the container, a notifier, the message
// bus or a widget of that scope takes a handle before the await and asks it afterwards:
//
//   const ScopeGuard<MyView> scope(container_, this);
//   const auto answer = co_await repository->save(item);
//   MyView* self = scope.get();   // null once the scope or the view is gone
//   if (!self) co_return;
//   self->showSaved(answer);
//   scope.container()->notifier(appMessageBusProvider).info(...);
//
// Neither a raw container pointer nor `this` of an object the scope owns is used after an await
// without asking the handle first.

#include "platform/state/provider_container.h"

#include <QPointer>

#include <memory>
#include <type_traits>

namespace velmora::platform {

// A weak reference to a provider container: hands it out only while its scope lives.
class ScopeHandle {
 public:
  ScopeHandle() = default;
  explicit ScopeHandle(ProviderContainer* container)
      : impl_(container ? container->implHandle() : std::weak_ptr<detail::ContainerImpl>()) {}
  explicit ScopeHandle(ProviderContainer& container) : ScopeHandle(&container) {}

  // The container while its scope lives; null once a reset or the end of the application ended it.
  ProviderContainer* container() const { return ProviderContainer::liveFacade(impl_); }
  bool alive() const { return container() != nullptr; }
  explicit operator bool() const { return alive(); }

 private:
  std::weak_ptr<detail::ContainerImpl> impl_;
};

// A handle to an object the scope owns (a widget, a controller) together with its container:
// both are handed out only while both live.
template <class T>
class ScopeGuard {
  static_assert(std::is_base_of_v<QObject, T>, "ScopeGuard watches a QObject");

 public:
  ScopeGuard(ProviderContainer* container, T* owner) : scope_(container), owner_(owner) {}

  // The object while it and its scope live, otherwise null.
  T* get() const { return scope_.alive() ? owner_.data() : nullptr; }
  // The container while the object and the scope live, otherwise null.
  ProviderContainer* container() const { return owner_ ? scope_.container() : nullptr; }
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  const ScopeHandle& scope() const { return scope_; }

 private:
  ScopeHandle scope_;
  QPointer<T> owner_;
};

}  // namespace velmora::platform
