#pragma once

// Type-erased core of the provider container. Only the thin typed façades include this; the
// graph (nodes, edges, scheduling, disposal) lives in provider_container.cpp.

#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora::platform {

class Ref;
class ProviderContainer;

struct ProviderOptions {
  const char* name = nullptr;  // shown in errors and logs
  bool keepAlive = false;      // live as long as the container instead of until unused
};

struct ListenOptions {
  bool fireImmediately = false;                               // call once at once with (null, current)
  std::function<void(std::exception_ptr)> onError = nullptr;  // a build of the provider failed
};

namespace detail {

class Node;
class ContainerImpl;
class ProviderDef;

// The argument of a family member, erased.
class FamilyKey {
 public:
  virtual ~FamilyKey() = default;
  virtual std::size_t hash() const = 0;
  virtual bool equals(const FamilyKey& other) const = 0;  // other has the same dynamic type
  virtual std::unique_ptr<FamilyKey> clone() const = 0;
  virtual QString describe() const = 0;
};

template <class A>
std::size_t hashArg(const A& a) {
  if constexpr (requires { std::hash<A>{}(a); }) {
    return std::hash<A>{}(a);
  } else {
    return static_cast<std::size_t>(qHash(a, 0));
  }
}

template <class A>
QString describeArg(const A& a) {
  if constexpr (std::integral<A>) {
    return QString::number(a);
  } else if constexpr (std::convertible_to<A, QString>) {
    return QString(a);
  } else {
    return QStringLiteral("#%1").arg(hashArg(a));
  }
}

template <class A>
class FamilyKeyOf final : public FamilyKey {
 public:
  explicit FamilyKeyOf(A a) : arg(std::move(a)) {}
  std::size_t hash() const override { return hashArg(arg); }
  bool equals(const FamilyKey& other) const override {
    return static_cast<const FamilyKeyOf&>(other).arg == arg;
  }
  std::unique_ptr<FamilyKey> clone() const override { return std::make_unique<FamilyKeyOf>(arg); }
  QString describe() const override { return describeArg(arg); }
  A arg;
};

// Where a provider instance lives in a container: its declaration and, for a family member,
// its argument. A null key on a family declaration means "every member" (invalidate only).
struct NodeAddress {
  const ProviderDef* def = nullptr;
  const FamilyKey* key = nullptr;
};

// The typed half of a provider instance. One per instance, created by the declaration's factory.
class Behavior {
 public:
  virtual ~Behavior() = default;
  // Runs the provider's build with a fresh Ref. May throw: the instance then holds the error.
  virtual void build(const std::shared_ptr<Ref>& ref) = 0;
  // Current value, or null before the first value.
  virtual const void* valuePtr() const = 0;
  // The instance goes away (hooks of the build have run already).
  virtual void dispose() {}
  // A copy of a value of this instance (null for null), kept while its listeners wait to hear
  // of a change made during a refresh.
  virtual std::shared_ptr<const void> copyValue(const void* value) const = 0;
  Node* node = nullptr;
};

using BehaviorFactory = std::function<std::unique_ptr<Behavior>(const FamilyKey* key)>;

// A provider declaration: identity (its address), options and how to make instances.
class ProviderDef {
 public:
  ProviderDef(ProviderOptions options, bool family, BehaviorFactory factory)
      : name(options.name ? options.name : "provider"),
        keepAlive(options.keepAlive),
        family(family),
        factory(std::move(factory)) {}
  ProviderDef(const ProviderDef&) = delete;
  ProviderDef& operator=(const ProviderDef&) = delete;

  const char* name;
  bool keepAlive;
  bool family;
  BehaviorFactory factory;
};

// Anything that names provider instances: a provider, a family member, a whole family.
class ProviderTarget {
 public:
  virtual ~ProviderTarget() = default;
  virtual NodeAddress address() const = 0;
};

// How a dependent watches a source.
enum class EdgeMode { value, future };

// Decides, for a `select` watch or listen, whether the selected part changed.
class Selector {
 public:
  virtual ~Selector() = default;
  // Recomputes the part from the source's value; true when it differs from the last one.
  virtual bool changed(const void* sourceValue) = 0;
  virtual const void* selected() const = 0;
  virtual const void* previousSelected() const = 0;  // before the last change, or null
};

using RawListener = std::function<void(const void* previous, const void* next)>;

// Handle of one listener or watch; closing twice or after the container died is harmless.
class SubscriptionState;

// ---- entry points of the core (provider_container.cpp) ----

// Reads an instance (creating and building it when needed); rethrows a failed build.
Node* readNode(ContainerImpl& c, NodeAddress a);
// As readNode, and records that the build of `ref` depends on it.
Node* watchNode(Ref& ref, NodeAddress a, EdgeMode mode, std::unique_ptr<Selector> selector);
// Finds a live instance without creating it.
Node* findNode(ContainerImpl& c, NodeAddress a);
Behavior* behaviorOf(Node* n);
ContainerImpl& containerOf(Ref& ref);
std::shared_ptr<SubscriptionState> listenNode(ContainerImpl& c, NodeAddress a, RawListener listener,
                                              ListenOptions options, std::unique_ptr<Selector> selector,
                                              Ref* owner);
// Called by behaviors when their value changed (prev may be null) or a build failed later.
void valueChanged(Node* n, const void* previous, const void* next);
void futureRestarted(Node* n);  // a new asynchronous result is on its way
// Waiting for an asynchronous instance: one callback at its next change or disposal.
void onNextChange(Node* n, std::function<void()> callback);
// Keeps an instance from auto-disposal while held; `node` turns null when it is disposed anyway.
struct NodeHandle {
  Node* node = nullptr;
};
std::shared_ptr<NodeHandle> holdNode(Node* n);
// Brings an instance up to date (rebuilding it when a dependency changed); no rethrow.
void refreshNode(Node* n);
// Alive in this container and not rebuilt since the Ref was handed out.
bool refMounted(const Ref& ref);
Node* refNode(const Ref& ref);
[[noreturn]] void throwDisposed(const char* what);

// The value of a built instance, typed.
template <class T>
class ValueBehavior : public Behavior {
 public:
  const void* valuePtr() const override { return value_ ? &*value_ : nullptr; }
  std::shared_ptr<const void> copyValue(const void* value) const override {
    if constexpr (std::is_copy_constructible_v<T>) {
      if (value) return std::make_shared<const T>(*static_cast<const T*>(value));
    }
    return nullptr;
  }
  const std::optional<T>& current() const { return value_; }

  // Stores a new value and tells dependents and listeners, unless it equals the current one.
  void publish(T next) {
    if constexpr (std::equality_comparable<T>) {
      if (value_ && *value_ == next) return;
    }
    std::optional<T> previous = std::exchange(value_, std::move(next));
    if (node) valueChanged(node, previous ? &*previous : nullptr, &*value_);
  }

 private:
  std::optional<T> value_;
};

template <class T>
const T& valueOf(Node* n) {
  auto* v = static_cast<const T*>(behaviorOf(n)->valuePtr());
  if (!v) throwDisposed("provider has no value");
  return *v;
}

template <class T, class U, class F>
class SelectorOf final : public Selector {
 public:
  explicit SelectorOf(F f) : f_(std::move(f)) {}
  bool changed(const void* source) override {
    if (!source) return false;
    U next = f_(*static_cast<const T*>(source));
    if constexpr (std::equality_comparable<U>) {
      if (last_ && *last_ == next) return false;
    }
    previous_ = std::exchange(last_, std::move(next));
    return true;
  }
  const void* selected() const override { return last_ ? &*last_ : nullptr; }
  const void* previousSelected() const override { return previous_ ? &*previous_ : nullptr; }

 private:
  F f_;
  std::optional<U> last_;
  std::optional<U> previous_;
};

}  // namespace detail
}  // namespace velmora::platform
