#pragma once

// Notifiers: objects that hold a provider's state and change it through their own methods.

#include "platform/state/providers.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace velmora::platform {

namespace detail {
template <class N>
class NotifierBehavior;
template <class N>
class AsyncNotifierBehavior;
}  // namespace detail

// Base of a synchronous notifier with state T. One notifier object lives per provider
// instance; `build()` runs on creation and again whenever a watched provider changes.
//
//   class Counter : public Notifier<int> {
//    public:
//     int build() override { return 0; }
//     void increment() { setState(state() + 1); }
//   };
//   inline const auto counterProvider = NotifierProvider<Counter>();
//   container.notifier(counterProvider).increment();
template <class T>
class Notifier : public std::enable_shared_from_this<Notifier<T>> {
 public:
  using ValueType = T;
  virtual ~Notifier() = default;
  virtual T build() = 0;

  // The current state; throws before the first build finished.
  const T& state() const {
    if (!slot_ || !slot_->current()) throw ProviderDisposedError("notifier has no state");
    return *slot_->current();
  }
  // Whether the provider instance still exists.
  bool mounted() const { return slot_ != nullptr; }

 protected:
  // Replaces the state; dependents and listeners hear of it when it differs. Ignored once disposed.
  void setState(T next) {
    if (slot_) slot_->publish(std::move(next));
  }
  // The Ref of the current build.
  Ref& ref() {
    if (!ref_) throw ProviderDisposedError("notifier used before its build");
    return *ref_;
  }
  // Keeps this object alive across `co_await` in a method: `auto self = keepSelf();`.
  std::shared_ptr<Notifier> keepSelf() { return this->shared_from_this(); }

 private:
  template <class N>
  friend class detail::NotifierBehavior;
  std::shared_ptr<Ref> ref_;
  detail::ValueBehavior<T>* slot_ = nullptr;
};

// Base of an asynchronous notifier: state AsyncValue<T>, built by a coroutine. While it
// rebuilds, the state is loading with the previous value kept.
template <class T>
class AsyncNotifier : public std::enable_shared_from_this<AsyncNotifier<T>> {
 public:
  using ValueType = T;
  virtual ~AsyncNotifier() = default;
  virtual QCoro::Task<T> build() = 0;

  const AsyncValue<T>& state() const {
    if (!slot_ || !slot_->current()) throw ProviderDisposedError("notifier has no state");
    return *slot_->current();
  }
  bool mounted() const { return slot_ != nullptr; }

 protected:
  void setState(AsyncValue<T> next) {
    if (!slot_) return;
    futureRestarted(slot_->node);
    slot_->publish(std::move(next));
  }
  // The data once the state is no longer loading (the error is rethrown).
  QCoro::Task<T> future() {
    if (!slot_) throw ProviderDisposedError("notifier was disposed");
    return detail::awaitAsync<T>(detail::holdNode(slot_->node));
  }
  Ref& ref() {
    if (!ref_) throw ProviderDisposedError("notifier used before its build");
    return *ref_;
  }
  std::shared_ptr<AsyncNotifier> keepSelf() { return this->shared_from_this(); }

 private:
  template <class N>
  friend class detail::AsyncNotifierBehavior;
  static void futureRestarted(detail::Node* n) { detail::futureRestarted(n); }
  std::shared_ptr<Ref> ref_;
  detail::ValueBehavior<AsyncValue<T>>* slot_ = nullptr;
};

// The notifier of a StateProvider: the state can be set from anywhere.
template <class T>
class StateController final : public Notifier<T> {
 public:
  explicit StateController(std::function<T(Ref&)> initial) : initial_(std::move(initial)) {}
  T build() override { return initial_(this->ref()); }
  void setState(T next) { Notifier<T>::setState(std::move(next)); }
  template <class F>
  void update(F&& f) {
    setState(f(this->state()));
  }

 private:
  std::function<T(Ref&)> initial_;
};

namespace detail {

template <class N>
class NotifierBehavior final : public ValueBehavior<typename N::ValueType>, public NotifierHolder<N> {
 public:
  explicit NotifierBehavior(std::function<std::shared_ptr<N>()> create) : create_(std::move(create)) {}
  ~NotifierBehavior() override { detach(); }
  void build(const std::shared_ptr<Ref>& ref) override {
    if (!notifier_) notifier_ = create_();
    notifier_->ref_ = ref;
    notifier_->slot_ = this;
    this->publish(notifier_->build());
  }
  void dispose() override { detach(); }
  N& notifier() override {
    if (!notifier_) throwDisposed("notifier was not built");
    return *notifier_;
  }

 private:
  void detach() {
    if (notifier_) notifier_->slot_ = nullptr;
  }
  std::function<std::shared_ptr<N>()> create_;
  std::shared_ptr<N> notifier_;
};

template <class N>
class AsyncNotifierBehavior final : public AsyncBehavior<typename N::ValueType>, public NotifierHolder<N> {
 public:
  explicit AsyncNotifierBehavior(std::function<std::shared_ptr<N>()> create) : create_(std::move(create)) {}
  ~AsyncNotifierBehavior() override { detach(); }
  void build(const std::shared_ptr<Ref>& ref) override {
    if (!notifier_) notifier_ = create_();
    notifier_->ref_ = ref;
    notifier_->slot_ = this;
    N* n = notifier_.get();
    this->startAsync(
        ref, [n] { return n->build(); }, notifier_);
  }
  void dispose() override { detach(); }
  N& notifier() override {
    if (!notifier_) throwDisposed("notifier was not built");
    return *notifier_;
  }

 private:
  void detach() {
    if (notifier_) notifier_->slot_ = nullptr;
  }
  std::function<std::shared_ptr<N>()> create_;
  std::shared_ptr<N> notifier_;
};

}  // namespace detail
}  // namespace velmora::platform
