#pragma once

#include "platform/state/provider_container.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace velmora::platform {

// Makes `container` the one that bindings on `root` and its descendants use.
void setProviderContainer(QObject* root, ProviderContainer* container);
// The container set on `object` or its nearest ancestor, or null.
ProviderContainer* providerContainerOf(const QObject* object);

// Binds a widget to providers for the widget's lifetime: what it watches refreshes it.
//
//   class TenantLabel : public QLabel {
//    public:
//     explicit TenantLabel(QWidget* parent) : QLabel(parent), binding_(this, [this] { refresh(); }) {
//       binding_.rebuild();
//     }
//    private:
//     void refresh() { setText(binding_.watch(tenantNameProvider)); }
//     ConsumerBinding binding_;  // declare last: it goes first
//   };
//
// `onChange` runs at the end of the event-loop turn in which a watched value changed (once per
// turn however many changed), never on a destroyed owner. The providers watched during a
// `rebuild()` replace those of the previous one; watches outside a rebuild add to them.
// Failures of watched providers thrown inside `onChange` are caught and logged.
class ConsumerBinding {
 public:
  // With no container given, it is looked up from `owner` and its ancestors at first use.
  ConsumerBinding(QObject* owner, std::function<void()> onChange, ProviderContainer* container = nullptr);
  ~ConsumerBinding();
  ConsumerBinding(const ConsumerBinding&) = delete;
  ConsumerBinding& operator=(const ConsumerBinding&) = delete;

  template <class T>
  T watch(const Listenable<T>& p) {
    return detail::valueOf<T>(watchNode(p.address(), nullptr));
  }
  template <class T, class U, class F>
  U watch(const Selected<T, U, F>& s) {
    return s.apply(detail::valueOf<T>(watchNode(s.address(), s.makeSelector())));
  }
  template <class T>
  T read(const Listenable<T>& p) {
    return container().read(p);
  }
  template <class N>
  N& notifier(const NotifierSource<N>& p) {
    return container().notifier(p);
  }
  // Listens for the binding's lifetime; `fn` is never called after the owner is destroyed.
  template <class T, class Fn>
  void listen(const Listenable<T>& p, Fn fn, ListenOptions options = {}) {
    keep(container().listen(p, guarded<T>(std::move(fn)), std::move(options)));
  }
  template <class T, class U, class F, class Fn>
  void listen(const Selected<T, U, F>& s, Fn fn, ListenOptions options = {}) {
    keep(container().listen(s, guarded<U>(std::move(fn)), std::move(options)));
  }
  void invalidate(const detail::ProviderTarget& target) { container().invalidate(target); }
  template <class T>
  T refresh(const Listenable<T>& p) {
    return container().refresh(p);
  }

  // Runs `onChange` now and keeps only the providers it watched.
  void rebuild();
  // Throws std::logic_error when no container is set on the owner or its ancestors.
  ProviderContainer& container();

 private:
  template <class T, class Fn>
  auto guarded(Fn fn) {
    return [owner = QPointer<QObject>(owner_), alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](
               const T* previous, const T& next) mutable {
      if (owner && !alive.expired()) fn(previous, next);
    };
  }
  detail::Node* watchNode(detail::NodeAddress a, std::unique_ptr<detail::Selector> selector);
  void keep(ProviderSubscription subscription);
  void changed();

  struct Watches;
  QPointer<QObject> owner_;
  std::function<void()> onChange_;
  std::weak_ptr<detail::ContainerImpl> container_;
  std::shared_ptr<bool> alive_;
  std::unique_ptr<Watches> watches_;
};

}  // namespace velmora::platform
