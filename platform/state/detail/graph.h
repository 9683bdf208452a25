#pragma once

// Internal: the dependency graph behind ProviderContainer. Included by the platform's own
// sources only.

#include "platform/state/provider_container.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velmora::platform::detail {

enum class NodeState { fresh, check, dirty };

struct Edge {
  Node* source;
  EdgeMode mode;
  std::uint64_t seen;  // the source's version (or future version) this build saw
  std::unique_ptr<Selector> selector;
};

enum class SubscriptionKind { listener, keepAlive };

class SubscriptionState {
 public:
  Node* node = nullptr;  // null once closed or the instance went away
  SubscriptionKind kind = SubscriptionKind::listener;
  RawListener listener;
  ListenOptions options;
  std::unique_ptr<Selector> selector;
};

class Node {
 public:
  ContainerImpl* container = nullptr;
  const ProviderDef* def = nullptr;
  std::unique_ptr<FamilyKey> key;
  std::unique_ptr<Behavior> behavior;
  std::uint64_t sequence = 0;  // creation order
  NodeState state = NodeState::dirty;
  bool building = false;
  bool checking = false;  // ensureFresh is comparing its edges
  bool disposed = false;
  bool rebuildRequested = false;
  bool queued = false;     // in the refresh queue
  bool candidate = false;  // in the auto-dispose candidates
  // Listeners hear of what changed during a refresh once it is over (see ContainerImpl::notify).
  bool notifyPending = false;  // in the pending notifications
  bool valueNotify = false;
  bool errorNotify = false;
  std::shared_ptr<const void> valueBefore;  // the value before the first change of the refresh
  std::uint64_t version = 0;
  std::uint64_t futureVersion = 0;
  std::exception_ptr error;
  std::vector<Edge> deps;
  std::unordered_map<Node*, int> dependents;
  std::vector<std::shared_ptr<SubscriptionState>> listeners;
  int keepAliveLinks = 0;
  std::vector<NodeHandle*> holds;
  std::shared_ptr<Ref> ref;
  std::vector<std::function<void()>> waiters;

  QString describe() const;
  bool used() const {
    return def->keepAlive || !dependents.empty() || !listeners.empty() || keepAliveLinks > 0 ||
           !holds.empty();
  }
};

struct LookupKey {
  const ProviderDef* def;
  const FamilyKey* key;
  bool operator==(const LookupKey& o) const {
    return def == o.def && (key == o.key || (key && o.key && key->equals(*o.key)));
  }
};

struct LookupHash {
  std::size_t operator()(const LookupKey& k) const {
    const std::size_t h = std::hash<const void*>{}(k.def);
    return k.key ? h ^ (k.key->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)) : h;
  }
};

class ContainerImpl {
 public:
  ContainerImpl(ProviderContainer* facade, std::vector<ProviderOverride> overrides);
  ~ContainerImpl();

  Node* find(NodeAddress a) const;
  bool hasMember(const ProviderDef* def) const;
  Node* obtain(NodeAddress a);
  void ensureFresh(Node* n);
  void checkNotBuilding(Node* n);
  void invalidate(NodeAddress a);
  void invalidateNode(Node* n);
  void valueChanged(Node* n, const void* previous, const void* next);
  void addCandidate(Node* n);
  void enqueueRefresh(Node* n);
  void scheduleFlush();
  void flush();
  void disposeAll();
  void releaseSubscription(SubscriptionState& s);
  void releaseHold(Node* n, NodeHandle* h);
  void post(std::function<void()> callback);  // run at the next flush
  // Debug builds stop when the container is used from another thread than its own.
  void checkThread() const {
#ifndef QT_NO_DEBUG
    Q_ASSERT_X(std::this_thread::get_id() == thread_, "ProviderContainer",
               "used from another thread than the thread that created it");
#endif
  }

  ProviderContainer* facade;
  std::vector<Node*> buildStack;
  bool ended = false;  // the scope that owned the container was reset

 private:
  void build(Node* n);
  void endBuild(Node* n);
  void markCheck(Node* n);
  void dropEdges(Node* n, std::vector<Edge>& edges);
  void dispose(Node* n);
  bool edgeChanged(Edge& e);
  void fireListeners(Node* n, const void* previous, const void* next);
  void fireError(Node* n);
  void wakeWaiters(Node* n);
  void deferValue(Node* n, const void* previous);
  void deferError(Node* n);
  void notify();
  void forget(std::vector<Node*>& list, Node* n);

  std::unordered_map<ProviderDef const*, BehaviorFactory> overrides_;
  std::unordered_map<LookupKey, std::unique_ptr<Node>, LookupHash> nodes_;
  std::vector<Node*> refreshQueue_;
  std::vector<Node*> candidates_;
  std::vector<Node*> pendingNotify_;
  int refreshing_ = 0;  // depth of ensureFresh
  std::vector<std::function<void()>> posted_;
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::uint64_t nextSequence_ = 0;
  bool flushScheduled_ = false;
  bool flushing_ = false;
  bool disposingAll_ = false;
  QObject scheduler_;
  std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace velmora::platform::detail
