/*
 * Declares the provider kinds whose instances each own one notifier object: NotifierProvider,
 * AsyncNotifierProvider and StateProvider, plus family variants. Each holds a single ProviderDef
 * whose BehaviorFactory makes a NotifierBehavior or AsyncNotifierBehavior around a create
 * function. Family variants capture the member's argument and hand it to create. A plain
 * provider's address is its def with no key; a family's is its def with a null key, which names
 * every member. overrideWith wraps another create function in the same kind of factory and pairs
 * it with the same def.
 */
#pragma once

// Providers whose instances hold a notifier: NotifierProvider, AsyncNotifierProvider and
// StateProvider, each with a family variant. The family's notifier is constructed from the
// argument (`N(const Arg&)`).

#include "platform/state/notifier.h"

#include <functional>
#include <memory>
#include <utility>

namespace velmora::platform {

namespace detail {
// A provider or family member that is both listenable and a notifier source.
template <class Base, class N>
class NotifierProviderBase : public Base, public NotifierSource<N> {
 public:
  using Base::Base;
  // The notifier of a provider or member sits in the same instance as its value, so the same
  // address finds both.
  NodeAddress notifierAddress() const override { return this->address(); }
};

// Each call of the returned factory makes a fresh behavior of kind B holding a copy of create. The
// behavior's build calls create only while it has no notifier yet, so rebuilds keep the same
// notifier object.
template <class N, template <class> class B>
BehaviorFactory notifierFactory(std::function<std::shared_ptr<N>()> create) {
  return [create = std::move(create)](const FamilyKey*) { return std::make_unique<B<N>>(create); };
}

template <class N, class Arg, template <class> class B>
BehaviorFactory notifierFamilyFactory(std::function<std::shared_ptr<N>(const Arg&)> create) {
  return [create = std::move(create)](const FamilyKey* key) {
    // The argument is read from the member's key once, when the behavior is made, and kept in the
    // lambda. Every later build of that instance that needs a notifier calls create with this same
    // argument.
    return std::make_unique<B<N>>([create, arg = argOf<Arg>(key)] { return create(arg); });
  };
}
}  // namespace detail

// NotifierProvider<N>: N derives from Notifier<T>; the value is T.
template <class N>
class NotifierProvider final : public detail::NotifierProviderBase<Listenable<typename N::ValueType>, N> {
 public:
  using Create = std::function<std::shared_ptr<N>()>;
  // The default create needs N to be default-constructible; each instance gets its own notifier
  // object.
  explicit NotifierProvider(ProviderOptions options = {})
      : NotifierProvider([] { return std::make_shared<N>(); }, options) {}
  explicit NotifierProvider(Create create, ProviderOptions options = {})
      : def_(options, false, detail::notifierFactory<N, detail::NotifierBehavior>(std::move(create))) {}
  // No key: there is one instance of this provider per container.
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  // An override swaps only the factory. The container looks overrides up by this def, so the name
  // and keepAlive option stay those of this provider.
  ProviderOverride overrideWith(Create create) const {
    return {&def_, detail::notifierFactory<N, detail::NotifierBehavior>(std::move(create))};
  }

 private:
  detail::ProviderDef def_;
};

template <class N, class Arg>
class NotifierProviderFamily final : public detail::ProviderTarget {
 public:
  using Create = std::function<std::shared_ptr<N>(const Arg&)>;
  using Member =
      detail::NotifierProviderBase<detail::FamilyMember<Listenable<typename N::ValueType>, Arg>, N>;
  // The default create constructs N from the member's argument, so N needs a constructor taking
  // const Arg&.
  explicit NotifierProviderFamily(ProviderOptions options = {})
      : NotifierProviderFamily([](const Arg& a) { return std::make_shared<N>(a); }, options) {}
  explicit NotifierProviderFamily(Create create, ProviderOptions options = {})
      : def_(options, true,
             detail::notifierFamilyFactory<N, Arg, detail::NotifierBehavior>(std::move(create))) {}
  // Every member made here carries this family's def, so invalidating the whole family reaches
  // each live member.
  Member operator()(Arg arg) const { return Member(&def_, std::move(arg)); }
  // The null key names the whole family: it can be invalidated or tested with exists, but reading
  // it throws.
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  // Keyed by the shared def, so the override applies to every member of the family.
  ProviderOverride overrideWith(Create create) const {
    return {&def_, detail::notifierFamilyFactory<N, Arg, detail::NotifierBehavior>(std::move(create))};
  }

 private:
  detail::ProviderDef def_;
};

// AsyncNotifierProvider<N>: N derives from AsyncNotifier<T>; the value is AsyncValue<T>.
template <class N>
class AsyncNotifierProvider final
    : public detail::NotifierProviderBase<AsyncListenable<typename N::ValueType>, N> {
 public:
  using Create = std::function<std::shared_ptr<N>()>;
  // Same as NotifierProvider, but the behavior runs the notifier's coroutine build and the value
  // is an AsyncValue.
  explicit AsyncNotifierProvider(ProviderOptions options = {})
      : AsyncNotifierProvider([] { return std::make_shared<N>(); }, options) {}
  explicit AsyncNotifierProvider(Create create, ProviderOptions options = {})
      : def_(options, false, detail::notifierFactory<N, detail::AsyncNotifierBehavior>(std::move(create))) {}
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  ProviderOverride overrideWith(Create create) const {
    return {&def_, detail::notifierFactory<N, detail::AsyncNotifierBehavior>(std::move(create))};
  }

 private:
  detail::ProviderDef def_;
};

template <class N, class Arg>
class AsyncNotifierProviderFamily final : public detail::ProviderTarget {
 public:
  using Create = std::function<std::shared_ptr<N>(const Arg&)>;
  using Member =
      detail::NotifierProviderBase<detail::FamilyMember<AsyncListenable<typename N::ValueType>, Arg>, N>;
  explicit AsyncNotifierProviderFamily(ProviderOptions options = {})
      : AsyncNotifierProviderFamily([](const Arg& a) { return std::make_shared<N>(a); }, options) {}
  explicit AsyncNotifierProviderFamily(Create create, ProviderOptions options = {})
      : def_(options, true,
             detail::notifierFamilyFactory<N, Arg, detail::AsyncNotifierBehavior>(std::move(create))) {}
  Member operator()(Arg arg) const { return Member(&def_, std::move(arg)); }
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  // Like the synchronous family override, this replaces the factory for all members at once.
  ProviderOverride overrideWith(Create create) const {
    return {&def_, detail::notifierFamilyFactory<N, Arg, detail::AsyncNotifierBehavior>(std::move(create))};
  }

 private:
  detail::ProviderDef def_;
};

// StateProvider<T>: a value that anyone may set: container.notifier(p).setState(v).
template <class T>
class StateProvider final : public detail::NotifierProviderBase<Listenable<T>, StateController<T>> {
 public:
  using Initial = std::function<T(Ref&)>;
  // The initial function is called with the build's Ref at every build. A rebuild therefore
  // replaces the state with its result, unless that result equals the current state.
  explicit StateProvider(Initial initial, ProviderOptions options = {})
      : def_(options, false, factory(std::move(initial))) {}
  detail::NodeAddress address() const override { return {&def_, nullptr}; }
  ProviderOverride overrideWith(Initial initial) const { return {&def_, factory(std::move(initial))}; }
  // The value is copied into the initial function, so every build of an overridden instance starts
  // from that same value.
  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value](Ref&) { return value; });
  }

 private:
  // Each behavior gets its own StateController, holding a copy of the initial function.
  static detail::BehaviorFactory factory(Initial initial) {
    return detail::notifierFactory<StateController<T>, detail::NotifierBehavior>(
        [initial = std::move(initial)] { return std::make_shared<StateController<T>>(initial); });
  }
  detail::ProviderDef def_;
};

}  // namespace velmora::platform
