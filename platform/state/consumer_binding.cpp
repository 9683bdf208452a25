/*
 * Implements the widget bindings and the hold and container helpers, which keep their state in
 * dynamic properties found by walking up the parent chain. A listener on a watched node calls
 * `changed()`, which posts a single rebuild through the container. If the owner is then under a
 * held root, the binding instead records itself once in a global list. `releaseBindings` later
 * queues a rebuild for each recorded binding inside the released root that no ancestor still
 * holds.
 */
#include "platform/state/consumer_binding.h"

#include "platform/state/binding_hold.h"

#include "platform/state/detail/graph.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcState)

namespace velmora::platform {

namespace {
constexpr const char* kContainerProperty = "velmora_provider_container";
constexpr const char* kHeldProperty = "velmora_bindings_held";

// The bindings that missed a change while held (UI thread only).
struct HeldBinding {
  // Expires when the binding is destroyed, so the raw `binding` pointer is only used while this is
  // unexpired.
  std::weak_ptr<bool> alive;
  QPointer<QObject> owner;
  ConsumerBinding* binding;
};
std::vector<HeldBinding>& missedWhileHeld() {
  static std::vector<HeldBinding> missed;
  return missed;
}

// Counts `object` itself as inside, so a binding owned by `root` is released with it.
bool isInside(const QObject* object, const QObject* root) {
  for (; object; object = object->parent()) {
    if (object == root) return true;
  }
  return false;
}
}  // namespace

void holdBindings(QObject* root) {
  if (root) root->setProperty(kHeldProperty, true);
}

void deleteLaterQuietly(QObject* object) {
  if (!object) return;
  holdBindings(object);
  object->deleteLater();
}

// An object counts as held if it or any ancestor is set, so releasing a child under a held
// ancestor leaves its bindings held.
bool bindingsHeld(const QObject* object) {
  for (; object; object = object->parent()) {
    if (object->property(kHeldProperty).toBool()) return true;
  }
  return false;
}

void setProviderContainer(QObject* root, ProviderContainer* container) {
  // Stored as an untyped pointer; the property does not own the container.
  root->setProperty(kContainerProperty, QVariant::fromValue(static_cast<void*>(container)));
}

ProviderContainer* providerContainerOf(const QObject* object) {
  for (; object; object = object->parent()) {
    const QVariant v = object->property(kContainerProperty);
    if (v.isValid()) return static_cast<ProviderContainer*>(v.value<void*>());
  }
  return nullptr;
}

struct ConsumerBinding::Watches {
  struct Entry {
    detail::Node* node;
    bool selected;
    ProviderSubscription subscription;
    // Number of the last rebuild that watched this entry; entries from older rebuilds are pruned
    // after the next rebuild.
    int pass;
  };
  std::vector<Entry> entries;
  std::vector<ProviderSubscription> listens;
  int pass = 0;
  bool rebuilding = false;
  bool pending = false;
  bool missed = false;  // a change came while held
};

void releaseBindings(QObject* root) {
  if (!root) return;
  root->setProperty(kHeldProperty, false);
  auto& missed = missedWhileHeld();
  std::vector<HeldBinding> release;
  // Drops entries whose binding or owner is gone, and keeps those outside `root` or still held by
  // another ancestor for a later release.
  std::erase_if(missed, [&](const HeldBinding& held) {
    if (held.alive.expired() || !held.owner) return true;
    if (!isInside(held.owner, root) || bindingsHeld(held.owner)) return false;
    release.push_back(held);
    return true;
  });
  // At the end of the turn, as a change would have refreshed them.
  for (const HeldBinding& held : release) {
    QMetaObject::invokeMethod(
        held.owner.data(),
        [alive = held.alive, binding = held.binding] {
          if (!alive.expired()) binding->rebuild();
        },
        Qt::QueuedConnection);
  }
}

ConsumerBinding::ConsumerBinding(QObject* owner, std::function<void()> onChange, ProviderContainer* container)
    : owner_(owner),
      onChange_(std::move(onChange)),
      alive_(std::make_shared<bool>(true)),
      watches_(std::make_unique<Watches>()) {
  // Kept weak; when empty, `container()` finds one through the owner's ancestors and caches its
  // handle.
  if (container) container_ = container->implHandle();
}

ConsumerBinding::~ConsumerBinding() {
  // Reset first so any posted or queued callback sees it expired before `watches_` is destroyed.
  alive_.reset();  // no callback reaches this binding from now on
  watches_.reset();
}

ProviderContainer& ConsumerBinding::container() {
  auto impl = container_.lock();
  if (!impl) {
    ProviderContainer* found = providerContainerOf(owner_.data());
    if (!found) throw std::logic_error("no provider container set on this widget or its ancestors");
    container_ = found->implHandle();
    impl = container_.lock();
  }
  return *impl->facade;
}

detail::Node* ConsumerBinding::watchNode(detail::NodeAddress a, std::unique_ptr<detail::Selector> selector) {
  detail::ContainerImpl& c = container().impl();
  // Selected watches never reuse an entry, so each one gets its own subscription. A plain watch of
  // a node with an open subscription only refreshes its pass.
  detail::Node* existing = selector ? nullptr : detail::findNode(c, a);
  auto it =
      std::find_if(watches_->entries.begin(), watches_->entries.end(), [existing](const Watches::Entry& e) {
        return existing && e.node == existing && !e.selected && e.subscription.isOpen();
      });
  if (it != watches_->entries.end()) {
    it->pass = watches_->pass;
  } else {
    const bool selected = selector != nullptr;
    detail::RawListener listener = [alive = std::weak_ptr<bool>(alive_), this](const void*, const void*) {
      if (!alive.expired()) changed();
    };
    auto state = detail::listenNode(c, a, std::move(listener), {}, std::move(selector), nullptr);
    watches_->entries.push_back(
        {detail::findNode(c, a), selected, ProviderSubscription(state), watches_->pass});
  }
  // Reads the current value whether the entry was reused or new.
  return detail::readNode(c, a);
}

void ConsumerBinding::keep(ProviderSubscription subscription) {
  watches_->listens.push_back(std::move(subscription));
}

void ConsumerBinding::changed() {
  // Coalesces changes: only one rebuild is posted until it runs and clears `pending`.
  if (watches_->pending) return;
  auto impl = container_.lock();
  if (!impl) return;
  watches_->pending = true;
  impl->post([alive = std::weak_ptr<bool>(alive_), owner = owner_, this] {
    if (alive.expired() || !owner) return;
    if (bindingsHeld(owner)) {
      // Clears `pending` so later changes post again, while `missed` keeps the binding in the
      // global list only once.
      watches_->pending = false;
      if (!watches_->missed) {
        watches_->missed = true;
        missedWhileHeld().push_back({alive, owner, this});
      }
      return;
    }
    rebuild();
  });
}

void ConsumerBinding::rebuild() {
  // Ignores a rebuild requested from inside `onChange`.
  if (watches_->rebuilding || !owner_) return;
  watches_->pending = false;
  watches_->missed = false;
  // Example: the pass goes from 3 to 4, watches made in `onChange` stamp their entries 4, and
  // entries still at 3 are erased below.
  const int pass = ++watches_->pass;
  watches_->rebuilding = true;
  try {
    if (onChange_) onChange_();
  } catch (...) {
    qCWarning(lcState).noquote() << "refreshing a widget failed:"
                                 << describeException(std::current_exception());
  }
  watches_->rebuilding = false;
  auto& entries = watches_->entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [pass](const Watches::Entry& e) { return e.pass != pass; }),
                entries.end());
}

}  // namespace velmora::platform
