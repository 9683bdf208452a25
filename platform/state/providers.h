#pragma once

// Plain, future and stream providers, each with a family variant keyed by an argument.

#include "platform/state/provider_override.h"
#include "platform/state/ref.h"

#include <functional>
#include <memory>
#include <utility>

namespace velmora::platform {

namespace detail {

template <class Arg>
const Arg& argOf(const FamilyKey* key) {
  return static_cast<const FamilyKeyOf<Arg>*>(key)->arg;
}

// A member of a family: its declaration and its argument.
template <class Base, class Arg>
class FamilyMember : public Base {
 public:
  FamilyMember(const ProviderDef* def, Arg arg) : def_(def), key_(std::move(arg)) {}
  NodeAddress address() const override { return {def_, &key_}; }
  const Arg& arg() const { return key_.arg; }

 private:
  const ProviderDef* def_;
  FamilyKeyOf<Arg> key_;
};

template <class T>
class PlainBehavior final : public ValueBehavior<T> {
 public:
  explicit PlainBehavior(std::function<T(Ref&)> fn) : fn_(std::move(fn)) {}
  void build(const std::shared_ptr<Ref>& ref) override { this->publish(fn_(*ref)); }

 private:
  std::function<T(Ref&)> fn_;
};

// Runs an asynchronous build to its end and publishes the result, unless the build was
// superseded or the instance disposed meanwhile.
template <class T, class Publish>
QCoro::Task<void> driveAsync(QCoro::Task<T> task, std::shared_ptr<Ref> ref, std::shared_ptr<void> keep,
                             Publish publish) {
  AsyncValue<T> result;
  try {
    result = AsyncValue<T>::data(co_await std::move(task));
  } catch (...) {
    result = AsyncValue<T>::error(std::current_exception());
  }
  if (refMounted(*ref)) publish(refNode(*ref), std::move(result));
  keep.reset();
}

// Shared by future providers and async notifiers: loading (keeping the value), then the result.
template <class T>
class AsyncBehavior : public ValueBehavior<AsyncValue<T>> {
 protected:
  // `keep` stays alive until the build's coroutine ended (the notifier whose member it runs).
  void startAsync(const std::shared_ptr<Ref>& ref, const std::function<QCoro::Task<T>()>& start,
                  std::shared_ptr<void> keep = nullptr) {
    const AsyncValue<T> previous = this->current() ? *this->current() : AsyncValue<T>();
    futureRestarted(this->node);
    this->publish(AsyncValue<T>::loading().withPrevious(previous));
    QCoro::Task<T> task;
    try {
      task = start();
    } catch (...) {
      this->publish(AsyncValue<T>::error(std::current_exception()).withPrevious(previous));
      return;
    }
    auto driver = driveAsync<T>(std::move(task), ref, std::move(keep), [](Node* n, AsyncValue<T> result) {
      auto* self = static_cast<AsyncBehavior*>(behaviorOf(n));
      self->publish(result.withPrevious(self->current() ? *self->current() : AsyncValue<T>()));
    });
    (void)driver;  // runs on by itself
  }
};

template <class T>
class FutureBehavior final : public AsyncBehavior<T> {
 public:
  using Fn = std::function<QCoro::Task<T>(Ref&)>;
  explicit FutureBehavior(Fn fn) : fn_(std::make_shared<Fn>(std::move(fn))) {}
  void build(const std::shared_ptr<Ref>& ref) override {
    // The function (and a family argument bound in it, which the coroutine may hold by
    // reference) lives until the coroutine ended, even when the instance goes first.
    this->startAsync(
        ref, [&] { return (*fn_)(*ref); }, fn_);
  }

 private:
  std::shared_ptr<Fn> fn_;
};

template <class T>
class FixedBehavior final : public ValueBehavior<T> {
 public:
  explicit FixedBehavior(T value) : value_(std::move(value)) {}
  void build(const std::shared_ptr<Ref>&) override { this->publish(value_); }

 private:
  T value_;
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Provider<T>: a value computed from other providers. T must be copyable; for services hold a
// std::shared_ptr<Service> (equality is identity, so dependents rebuild only on a new object).
template <class T>
class Provider final : public Listenable<T> {
 public:
  using BuildFn = std::function<T(Ref&)>;
  explicit Provider(BuildFn build, ProviderOptions options = {})
      : def_(options, false, [build = std::move(build)](const detail::FamilyKey*) {
          return std::make_unique<detail::PlainBehavior<T>>(build);
        }) {}
  detail::NodeAddress address() const override { return {&def_, nullptr}; }

  ProviderOverride overrideWith(BuildFn build) const {
    return {&def_, [build = std::move(build)](const detail::FamilyKey*) {
              return std::make_unique<detail::PlainBehavior<T>>(build);
            }};
  }
  ProviderOverride overrideWithValue(T value) const {
    return {&def_, [value = std::move(value)](const detail::FamilyKey*) {
              return std::make_unique<detail::FixedBehavior<T>>(value);
            }};
  }

 private:
  detail::ProviderDef def_;
};

// ProviderFamily<T, Arg>: one Provider<T> per argument; `family(arg)` names a member.
template <class T, class Arg>
class ProviderFamily final : public detail::ProviderTarget {
 public:
  using BuildFn = std::function<T(Ref&, const Arg&)>;
  using Member = detail::FamilyMember<Listenable<T>, Arg>;
  explicit ProviderFamily(BuildFn build, ProviderOptions options = {})
      : def_(options, true, factory(std::move(build))) {}
  Member operator()(Arg arg) const { return Member(&def_, std::move(arg)); }
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  ProviderOverride overrideWith(BuildFn build) const { return {&def_, factory(std::move(build))}; }

 private:
  static detail::BehaviorFactory factory(BuildFn build) {
    return [build = std::move(build)](const detail::FamilyKey* key) {
      return std::make_unique<detail::PlainBehavior<T>>(
          [build, arg = detail::argOf<Arg>(key)](Ref& ref) { return build(ref, arg); });
    };
  }
  detail::ProviderDef def_;
};

// ---------------------------------------------------------------------------------------------
// FutureProvider<T>: the result of an asynchronous build, as AsyncValue<T>. A rebuild shows
// loading with the previous value kept; the result of a superseded build is dropped.
template <class T>
class FutureProvider final : public AsyncListenable<T> {
 public:
  using BuildFn = std::function<QCoro::Task<T>(Ref&)>;
  explicit FutureProvider(BuildFn build, ProviderOptions options = {})
      : def_(options, false, factory(std::move(build))) {}
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  ProviderOverride overrideWith(BuildFn build) const { return {&def_, factory(std::move(build))}; }
  ProviderOverride overrideWithValue(AsyncValue<T> value) const {
    return {&def_, [value = std::move(value)](const detail::FamilyKey*) {
              return std::make_unique<detail::FixedBehavior<AsyncValue<T>>>(value);
            }};
  }

 private:
  static detail::BehaviorFactory factory(BuildFn build) {
    return [build = std::move(build)](const detail::FamilyKey*) {
      return std::make_unique<detail::FutureBehavior<T>>(build);
    };
  }
  detail::ProviderDef def_;
};

template <class T, class Arg>
class FutureProviderFamily final : public detail::ProviderTarget {
 public:
  using BuildFn = std::function<QCoro::Task<T>(Ref&, const Arg&)>;
  using Member = detail::FamilyMember<AsyncListenable<T>, Arg>;
  explicit FutureProviderFamily(BuildFn build, ProviderOptions options = {})
      : def_(options, true, factory(std::move(build))) {}
  Member operator()(Arg arg) const { return Member(&def_, std::move(arg)); }
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  ProviderOverride overrideWith(BuildFn build) const { return {&def_, factory(std::move(build))}; }

 private:
  static detail::BehaviorFactory factory(BuildFn build) {
    return [build = std::move(build)](const detail::FamilyKey* key) {
      return std::make_unique<detail::FutureBehavior<T>>(
          [build, arg = detail::argOf<Arg>(key)](Ref& ref) { return build(ref, arg); });
    };
  }
  detail::ProviderDef def_;
};

// ---------------------------------------------------------------------------------------------
// StreamSink<T>: where a stream provider's build delivers its events. Copyable; events sent
// after the build ended are dropped.
template <class T>
class StreamSink {
 public:
  explicit StreamSink(std::weak_ptr<Ref> ref) : ref_(std::move(ref)) {}
  void add(T value) const { deliver(AsyncValue<T>::data(std::move(value))); }
  void addError(std::exception_ptr error) const { deliver(AsyncValue<T>::error(std::move(error))); }
  bool isActive() const {
    auto ref = ref_.lock();
    return ref && detail::refMounted(*ref);
  }

 private:
  void deliver(AsyncValue<T> event) const {
    auto ref = ref_.lock();
    if (!ref || !detail::refMounted(*ref)) return;
    auto* self =
        static_cast<detail::ValueBehavior<AsyncValue<T>>*>(detail::behaviorOf(detail::refNode(*ref)));
    self->publish(event.withPrevious(self->current() ? *self->current() : AsyncValue<T>()));
  }
  std::weak_ptr<Ref> ref_;
};

namespace detail {
template <class T>
class StreamBehavior final : public ValueBehavior<AsyncValue<T>> {
 public:
  explicit StreamBehavior(std::function<void(Ref&, StreamSink<T>)> fn) : fn_(std::move(fn)) {}
  void build(const std::shared_ptr<Ref>& ref) override {
    const AsyncValue<T> previous = this->current() ? *this->current() : AsyncValue<T>();
    futureRestarted(this->node);
    this->publish(AsyncValue<T>::loading().withPrevious(previous));
    try {
      fn_(*ref, StreamSink<T>(ref));
    } catch (...) {
      this->publish(AsyncValue<T>::error(std::current_exception()).withPrevious(previous));
    }
  }

 private:
  std::function<void(Ref&, StreamSink<T>)> fn_;
};
}  // namespace detail

// StreamProvider<T>: the latest event of a stream, as AsyncValue<T> (loading until the first).
// The build connects the source to the sink and ends the connection in `ref.onDispose` (or
// uses `ref.lifetime()` as the connection context).
template <class T>
class StreamProvider final : public AsyncListenable<T> {
 public:
  using BuildFn = std::function<void(Ref&, StreamSink<T>)>;
  explicit StreamProvider(BuildFn build, ProviderOptions options = {})
      : def_(options, false, factory(std::move(build))) {}
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  ProviderOverride overrideWith(BuildFn build) const { return {&def_, factory(std::move(build))}; }

 private:
  static detail::BehaviorFactory factory(BuildFn build) {
    return [build = std::move(build)](const detail::FamilyKey*) {
      return std::make_unique<detail::StreamBehavior<T>>(build);
    };
  }
  detail::ProviderDef def_;
};

}  // namespace velmora::platform

// Whoever declares providers also uses the container (ref.container(), tests).
#include "platform/state/provider_container.h"
