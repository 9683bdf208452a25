/*
 * Implements the dependency graph behind ProviderContainer and Ref. Each provider instance is a
 * Node looked up by def and key. readNode, watchNode and listenNode create it through obtain and
 * bring it up to date with ensureFresh; watchNode also records an Edge whose seen version is later
 * compared with the source's. A change bumps the version and marks dependents check. Only
 * instances with listeners are queued for refresh; the rest catch up when next read. A flush
 * queued on the event loop refreshes the queue, runs posted calls, disposes instances no longer
 * used, and finally frees their memory from the graveyard.
 */
#include "platform/state/provider_container.h"

#include "platform/state/detail/graph.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcState, "velmora.platform.state")

namespace velmora::platform {

// An empty pointer gives an empty string; an exception not derived from std::exception gives a
// fixed text.
QString describeException(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

namespace detail {

namespace {
// A hold on an instance (see holdNode); releases itself when the last copy goes.
struct Hold final : NodeHandle {
  // A hold released after its instance was disposed finds node null and does nothing.
  ~Hold() {
    if (node) node->container->releaseHold(node, this);
  }
};

// Tells a cycle failure from any other failure by rethrowing it; build calls it only when an error
// is set.
bool isCycle(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ProviderCycleError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The end-of-turn work must run even when no flush is asked for explicitly (the flush is the
// scheduled call); a safety cap stops a listener that keeps changing what it listens to.
constexpr int kMaxFlushRounds = 100;
}  // namespace

// For a family member the argument follows the name in parentheses; for example, an integer
// argument 42 gives "name(42)".
QString Node::describe() const {
  QString name = QString::fromUtf8(def->name);
  if (key) name += QLatin1Char('(') + key->describe() + QLatin1Char(')');
  return name;
}

ContainerImpl::ContainerImpl(ProviderContainer* facade, std::vector<ProviderOverride> overrides)
    : facade(facade) {
  // A later override for the same def replaces an earlier one.
  for (auto& o : overrides) overrides_[o.def] = std::move(o.factory);
}

ContainerImpl::~ContainerImpl() {
  disposeAll();
  // disposeAll leaves the disposed nodes in the graveyard, and no flush will run any more, so they
  // are freed here.
  graveyard_.clear();
}

Node* ContainerImpl::find(NodeAddress a) const {
  auto it = nodes_.find(LookupKey{a.def, a.key});
  return it == nodes_.end() ? nullptr : it->second.get();
}

bool ContainerImpl::hasMember(const ProviderDef* def) const {
  return std::any_of(nodes_.begin(), nodes_.end(),
                     [def](const auto& entry) { return entry.second->def == def; });
}

Node* ContainerImpl::obtain(NodeAddress a) {
  if (a.def->family && !a.key) throw std::logic_error("a whole family cannot be read; name a member");
  // An existing instance is returned as it is; bringing it up to date is the caller's job.
  if (Node* n = find(a)) return n;
  // No instance may appear while disposeAll empties nodes_, or the emptying loop would be fed
  // again.
  if (disposingAll_) throwDisposed("the container is being disposed");
  auto node = std::make_unique<Node>();
  node->container = this;
  node->def = a.def;
  if (a.key) node->key = a.key->clone();
  node->sequence = nextSequence_++;
  auto o = overrides_.find(a.def);
  // An override for the def wins over the def's own factory. The key passed is the node's own
  // clone, which lives as long as the node.
  node->behavior = (o != overrides_.end() ? o->second : a.def->factory)(node->key.get());
  node->behavior->node = node.get();
  Node* n = node.get();
  nodes_.emplace(LookupKey{n->def, n->key.get()}, std::move(node));
  // A new instance is a candidate at once: unless something starts using it before the next flush,
  // it is disposed then.
  addCandidate(n);
  return n;
}

void ContainerImpl::checkNotBuilding(Node* n) {
  if (!n->building) return;
  QStringList chain;
  // The chain starts at n's entry on the build stack. For example, with stack [a, b] and b reading
  // a, the message is "a -> b -> a".
  auto it = std::find(buildStack.begin(), buildStack.end(), n);
  for (; it != buildStack.end(); ++it) chain << (*it)->describe();
  chain << n->describe();
  const QString message = QStringLiteral("provider cycle: ") + chain.join(QStringLiteral(" -> "));
  qCCritical(lcState).noquote() << message;
  throw ProviderCycleError(message.toStdString());
}

bool ContainerImpl::edgeChanged(Edge& e) {
  // Future edges compare only the future version, so a plain value change doesn't trigger them.
  if (e.mode == EdgeMode::future) return e.source->futureVersion != e.seen;
  if (e.source->version == e.seen) return false;
  // If the selected part is equal, the edge takes the new version as seen and reports no change. A
  // source in error always counts as changed.
  if (e.selector && !e.source->error) {
    if (!e.selector->changed(e.source->behavior->valuePtr())) {
      e.seen = e.source->version;
      return false;
    }
  }
  return true;
}

void ContainerImpl::ensureFresh(Node* n) {
  // A node whose edges are being compared further up is taken as it is, like one being built:
  // its edges stay as they are while they are walked.
  if (n->state == NodeState::fresh || n->building || n->checking || n->disposed) return;
  // Listeners hear of what this refresh changed once it is over, never in the middle of it.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  {
    Depth depth(refreshing_);
    // check means a source may have changed. Sources are refreshed in order and compared, stopping
    // at the first change, since the rebuild records new edges anyway.
    if (n->state == NodeState::check) {
      n->checking = true;
      try {
        for (std::size_t i = 0; i < n->deps.size(); ++i) {
          ensureFresh(n->deps[i].source);
          if (i >= n->deps.size()) break;  // everything was disposed meanwhile
          if (edgeChanged(n->deps[i])) {
            n->state = NodeState::dirty;
            break;
          }
        }
      } catch (...) {  // a selector failed
        n->checking = false;
        throw;
      }
      n->checking = false;
      // No source changed: the node keeps its value without a rebuild.
      if (n->state == NodeState::check) n->state = NodeState::fresh;
    }
    if (n->state != NodeState::fresh && !n->disposed) build(n);
  }
  // Only the outermost call delivers the deferred notifications.
  if (refreshing_ == 0) notify();
}

void ContainerImpl::build(Node* n) {
  // The previous Ref ends first, so its dispose hooks run and its subscriptions close before the
  // new build starts.
  endBuild(n);
  auto ref = std::shared_ptr<Ref>(new Ref(this, n));
  n->ref = ref;
  // Old edges are dropped only after the build. A source watched again then has its dependent
  // count raised before it is lowered, so it never becomes a candidate in between.
  std::vector<Edge> old = std::move(n->deps);
  n->deps.clear();
  const bool hadError = n->error != nullptr;
  const std::uint64_t versionBefore = n->version;
  n->error = nullptr;
  n->building = true;
  n->rebuildRequested = false;
  buildStack.push_back(n);
  try {
    n->behavior->build(ref);
  } catch (...) {
    // The failure is kept as the node's error; readers get it rethrown until the next build.
    n->error = std::current_exception();
  }
  buildStack.pop_back();
  n->building = false;
  if (n->error && isCycle(n->error)) {
    // The cycle may be temporary: keep following what the last good build watched, so the
    // next change there builds this one again.
    for (auto& e : old) {
      const bool watchedAgain =
          std::any_of(n->deps.begin(), n->deps.end(), [&e](const Edge& d) { return d.source == e.source; });
      if (watchedAgain) continue;
      // The kept edge takes the source's current version as seen, so only a later change builds
      // this one again.
      e.seen = e.mode == EdgeMode::future ? e.source->futureVersion : e.source->version;
      n->deps.push_back(std::move(e));
      // Marks the moved-out edge so that dropEdges below leaves its source's count alone.
      e.source = nullptr;
    }
    old.erase(std::remove_if(old.begin(), old.end(), [](const Edge& e) { return e.source == nullptr; }),
              old.end());
  }
  dropEdges(n, old);
  // Fresh even after a failure: the error stays cached until a source changes or the node is
  // invalidated.
  n->state = NodeState::fresh;

  if (n->error) {
    // A failure is a change for dependents: bumping the version makes their value edges report it.
    ++n->version;
    for (auto& [d, count] : n->dependents) markCheck(d);
    qCWarning(lcState).noquote() << n->describe() << "failed:" << describeException(n->error);
    deferError(n);
    // Code waiting for this instance resumes and sees the failure.
    wakeWaiters(n);
  } else if (hadError && n->version == versionBefore) {
    // Recovered to a value equal to the one before the failure: still a change.
    ++n->version;
    for (auto& [d, count] : n->dependents) markCheck(d);
    deferValue(n, nullptr);
  }
  // Something this build watched changed while it ran, or it invalidated itself.
  bool stale = n->rebuildRequested;
  // A source whose version moved past the one seen during this build makes the fresh result
  // already out of date.
  for (auto& e : n->deps) stale = stale || edgeChanged(e);
  if (stale && !n->disposed) {
    n->rebuildRequested = false;
    n->state = NodeState::dirty;
    for (auto& [d, count] : n->dependents) markCheck(d);
    // Requeued instead of rebuilt here, so a provider that keeps invalidating itself can't recurse
    // without bound.
    enqueueRefresh(n);
    scheduleFlush();
  }
}

void ContainerImpl::endBuild(Node* n) {
  if (!n->ref) return;
  // The Ref is moved out first: a hook that reaches this node finds no current Ref, and endBuild
  // can't end it twice.
  std::shared_ptr<Ref> ref = std::move(n->ref);
  ref->end();
}

void ContainerImpl::dropEdges(Node* n, std::vector<Edge>& edges) {
  for (auto& e : edges) {
    auto it = e.source->dependents.find(n);
    // Counts are per dependent, because one build may watch a source more than once. The source
    // becomes a candidate only when the last such edge goes.
    if (it != e.source->dependents.end() && --it->second == 0) {
      e.source->dependents.erase(it);
      addCandidate(e.source);
    }
  }
  edges.clear();
}

void ContainerImpl::markCheck(Node* n) {
  // Stops at nodes already marked check or dirty: their dependents were marked at that time, which
  // also bounds the walk over shared dependents.
  if (n->state != NodeState::fresh) return;
  n->state = NodeState::check;
  enqueueRefresh(n);
  for (auto& [d, count] : n->dependents) markCheck(d);
}

void ContainerImpl::enqueueRefresh(Node* n) {
  // Only instances with listeners are refreshed eagerly; the others wait as check or dirty until
  // read.
  if (n->listeners.empty() || n->queued) return;
  n->queued = true;
  refreshQueue_.push_back(n);
  scheduleFlush();
}

void ContainerImpl::valueChanged(Node* n, const void* previous, const void* next) {
  checkThread();
  ++n->version;
  n->error = nullptr;
  for (auto& [d, count] : n->dependents) markCheck(d);
  // During a refresh or during the instance's own build, notify tells the listeners later;
  // otherwise they hear at once.
  if (refreshing_ > 0 || n->building)
    deferValue(n, previous);
  else
    fireListeners(n, previous, next);
  wakeWaiters(n);
}

void ContainerImpl::deferValue(Node* n, const void* previous) {
  if (n->listeners.empty()) return;
  // Only the first change in a refresh copies the earlier value, so listeners hear of the whole
  // span. For example, 1 → 2 → 3 reaches them as (1, 3); the copy is null when T can't be copied.
  if (!n->valueNotify) {
    n->valueNotify = true;
    n->valueBefore = n->behavior->copyValue(previous);
  }
  if (!std::exchange(n->notifyPending, true)) pendingNotify_.push_back(n);
}

void ContainerImpl::deferError(Node* n) {
  if (n->listeners.empty()) return;
  n->errorNotify = true;
  if (!std::exchange(n->notifyPending, true)) pendingNotify_.push_back(n);
}

// Tells the listeners of everything the refresh that just ended changed: the value before the
// first change and the value now, or the error the instance ended with. Changes their
// listeners make are told in turn, after them.
void ContainerImpl::notify() {
  if (pendingNotify_.empty()) return;
  // notify counts as a refresh: changes made by its listeners are deferred into pendingNotify_ and
  // told on the next pass of the loop.
  ++refreshing_;
  while (!pendingNotify_.empty()) {
    auto pending = std::move(pendingNotify_);
    pendingNotify_.clear();
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Node* n = pending[i];
      if (n->disposed || !n->notifyPending) continue;  // memory kept by the graveyard
      n->notifyPending = false;
      const bool value = std::exchange(n->valueNotify, false);
      const bool error = std::exchange(n->errorNotify, false);
      const std::shared_ptr<const void> before = std::move(n->valueBefore);
      n->valueBefore = nullptr;
      // An error the instance ended with wins over value changes made earlier in the same refresh.
      if (n->error) {
        if (error) fireError(n);
      } else if (value) {
        if (const void* v = n->behavior->valuePtr()) fireListeners(n, before.get(), v);
      }
    }
  }
  --refreshing_;
}

void ContainerImpl::forget(std::vector<Node*>& list, Node* n) {
  list.erase(std::remove(list.begin(), list.end(), n), list.end());
}

void ContainerImpl::fireListeners(Node* n, const void* previous, const void* next) {
  if (n->listeners.empty()) return;
  auto listeners = n->listeners;  // a listener may subscribe or close
  for (auto& s : listeners) {
    // Skips subscriptions that were closed, including by an earlier listener in this same loop.
    if (s->node != n || !s->listener) continue;
    try {
      if (s->selector) {
        // Selector listeners hear only when the selected part changed, and get old and new parts
        // rather than whole values.
        if (s->selector->changed(next)) s->listener(s->selector->previousSelected(), s->selector->selected());
      } else {
        s->listener(previous, next);
      }
    } catch (...) {
      qCWarning(lcState).noquote() << "listener of" << n->describe()
                                   << "failed:" << describeException(std::current_exception());
    }
  }
}

void ContainerImpl::fireError(Node* n) {
  auto listeners = n->listeners;
  for (auto& s : listeners) {
    if (s->node != n || !s->options.onError) continue;
    try {
      s->options.onError(n->error);
    } catch (...) {
      qCWarning(lcState).noquote() << "error listener of" << n->describe() << "failed";
    }
  }
}

void ContainerImpl::wakeWaiters(Node* n) {
  if (n->waiters.empty()) return;
  // Moved out first, so a waiter added while these run waits for the next change.
  auto waiters = std::move(n->waiters);
  n->waiters.clear();
  // Resumed from the event loop, never in the middle of a build or a disposal.
  for (auto& w : waiters) QTimer::singleShot(0, std::move(w));
}

void ContainerImpl::invalidate(NodeAddress a) {
  checkThread();
  if (a.def->family && !a.key) {
    // Members are collected first, because invalidating runs dispose hooks that may add entries to
    // nodes_.
    std::vector<Node*> members;
    for (auto& [k, n] : nodes_)
      if (n->def == a.def) members.push_back(n.get());
    for (Node* n : members) invalidateNode(n);
    return;
  }
  if (Node* n = find(a)) invalidateNode(n);
}

void ContainerImpl::invalidateNode(Node* n) {
  if (n->disposed) return;
  if (n->building) {
    // build checks this flag when it ends and queues a rebuild.
    n->rebuildRequested = true;
    return;
  }
  // Ends the current build now, so its hooks run at invalidation rather than at the rebuild.
  endBuild(n);
  const bool wasFresh = n->state == NodeState::fresh;
  n->state = NodeState::dirty;
  // Only a fresh node marks its dependents; a stale one already marked them when it turned stale.
  if (wasFresh)
    for (auto& [d, count] : n->dependents) markCheck(d);
  enqueueRefresh(n);
  // Made a candidate, so an unused instance that was invalidated is disposed at the next flush
  // instead of being rebuilt.
  addCandidate(n);
  wakeWaiters(n);
}

void ContainerImpl::addCandidate(Node* n) {
  if (n->candidate || n->disposed) return;
  n->candidate = true;
  candidates_.push_back(n);
  scheduleFlush();
}

void ContainerImpl::scheduleFlush() {
  // At most one queued call at a time, and none while everything is being disposed.
  if (flushScheduled_ || disposingAll_) return;
  flushScheduled_ = true;
  // The call is queued with scheduler_, a member QObject, as its context, so it is dropped if the
  // container is destroyed first.
  QMetaObject::invokeMethod(
      &scheduler_, [this] { flush(); }, Qt::QueuedConnection);
}

void ContainerImpl::post(std::function<void()> callback) {
  checkThread();
  posted_.push_back(std::move(callback));
  scheduleFlush();
}

void ContainerImpl::flush() {
  checkThread();
  flushScheduled_ = false;
  // A flush asked for during a flush returns at once; the check at the end schedules another flush
  // for what is left.
  if (flushing_ || disposingAll_) return;
  flushing_ = true;
  if (refreshing_ == 0) notify();  // left over from a refresh that ended in an exception
  // Each round can queue more refreshes or posted calls; the cap stops the loop after 100 rounds.
  for (int round = 0; round < kMaxFlushRounds; ++round) {
    auto queue = std::move(refreshQueue_);
    refreshQueue_.clear();
    for (Node* n : queue) {
      n->queued = false;
      if (!n->disposed) ensureFresh(n);
    }
    auto posted = std::move(posted_);
    posted_.clear();
    for (auto& callback : posted) {
      try {
        callback();
      } catch (...) {
        qCWarning(lcState).noquote() << "deferred call failed:"
                                     << describeException(std::current_exception());
      }
    }
    if (refreshQueue_.empty() && posted_.empty()) break;
    if (round == kMaxFlushRounds - 1) qCCritical(lcState) << "updates keep triggering each other; stopped";
  }
  // Unused instances go; disposing one may leave what it watched unused in turn.
  while (!candidates_.empty()) {
    auto candidates = std::move(candidates_);
    candidates_.clear();
    for (Node* n : candidates) {
      n->candidate = false;
      // An instance in the middle of its build is skipped even when unused.
      if (!n->disposed && !n->used() && !n->building) dispose(n);
    }
  }
  // Freed only after every list was purged of the disposed nodes, so nothing points into this
  // memory.
  graveyard_.clear();
  flushing_ = false;
  // Work left over by the round cap, or added late, gets another flush.
  if (!refreshQueue_.empty() || !posted_.empty()) scheduleFlush();
}

void ContainerImpl::dispose(Node* n) {
  // Set first, so calls made from hooks below skip this node.
  n->disposed = true;
  auto it = nodes_.find(LookupKey{n->def, n->key.get()});
  // Ownership moves to the graveyard: callers further up the stack may still hold the pointer
  // until the flush ends.
  std::unique_ptr<Node> owned = std::move(it->second);
  nodes_.erase(it);
  endBuild(n);
  dropEdges(n, n->deps);
  // Nulling node makes a later close of these subscriptions do nothing.
  for (auto& s : n->listeners) s->node = nullptr;
  n->listeners.clear();
  for (NodeHandle* h : n->holds) h->node = nullptr;
  n->holds.clear();
  for (auto& [d, count] : n->dependents) {
    // Only while everything goes at once; a dependent that survives would read a stale edge.
    d->deps.erase(
        std::remove_if(d->deps.begin(), d->deps.end(), [n](const Edge& e) { return e.source == n; }),
        d->deps.end());
  }
  n->dependents.clear();
  try {
    // The behavior is disposed after endBuild above, so the build's hooks have already run.
    n->behavior->dispose();
  } catch (...) {
    qCWarning(lcState).noquote() << "disposing" << n->describe() << "failed";
  }
  // Waiters resume, so pending awaits on this instance end instead of hanging.
  wakeWaiters(n);
  // Nothing refers to it any more once its memory goes with the graveyard.
  if (std::exchange(n->queued, false)) forget(refreshQueue_, n);
  if (std::exchange(n->notifyPending, false)) forget(pendingNotify_, n);
  graveyard_.push_back(std::move(owned));
}

void ContainerImpl::disposeAll() {
  checkThread();
  disposingAll_ = true;
  // Dependents first: repeatedly take the instances nothing depends on, newest first.
  while (!nodes_.empty()) {
    std::vector<Node*> leaves;
    for (auto& [k, n] : nodes_)
      if (n->dependents.empty()) leaves.push_back(n.get());
    if (leaves.empty())  // cannot happen without a cycle; dispose the rest anyway
      for (auto& [k, n] : nodes_) leaves.push_back(n.get());
    // Among instances that nothing depends on, the newest go first; for example, with sequences 3,
    // 7 and 5 the order is 7, 5, 3.
    std::sort(leaves.begin(), leaves.end(), [](Node* a, Node* b) { return a->sequence > b->sequence; });
    for (Node* n : leaves)
      if (!n->disposed) dispose(n);
  }
  refreshQueue_.clear();
  candidates_.clear();
  pendingNotify_.clear();
  posted_.clear();
  disposingAll_ = false;
  // The disposed instances may still be on the stack (a reset from a listener): their memory
  // goes at the end of the turn, or with the container.
  if (!graveyard_.empty()) scheduleFlush();
}

void ContainerImpl::releaseSubscription(SubscriptionState& s) {
  checkThread();
  // Taking node out makes a second close, or a close after disposal, do nothing.
  Node* n = std::exchange(s.node, nullptr);
  if (!n || n->disposed) return;
  if (s.kind == SubscriptionKind::keepAlive) {
    --n->keepAliveLinks;
  } else {
    auto it = std::find_if(n->listeners.begin(), n->listeners.end(), [&s](auto& p) { return p.get() == &s; });
    if (it != n->listeners.end()) n->listeners.erase(it);
  }
  // Losing a listener or link may leave the instance unused, so it is checked at the next flush.
  addCandidate(n);
}

void ContainerImpl::releaseHold(Node* n, NodeHandle* h) {
  checkThread();
  auto it = std::find(n->holds.begin(), n->holds.end(), h);
  if (it != n->holds.end()) n->holds.erase(it);
  addCandidate(n);
}

// ---- entry points ----

Node* readNode(ContainerImpl& c, NodeAddress a) {
  c.checkThread();
  Node* n = c.obtain(a);
  // Reading an instance whose build is on the current chain throws a cycle error before anything
  // else.
  c.checkNotBuilding(n);
  c.ensureFresh(n);
  // A failed instance rethrows on every read until it is built again.
  if (n->error) std::rethrow_exception(n->error);
  return n;
}

Node* watchNode(Ref& ref, NodeAddress a, EdgeMode mode, std::unique_ptr<Selector> selector) {
  Node* self = refNode(ref);
  if (!self) throwDisposed("Ref used after its build ended");
  ContainerImpl& c = *self->container;
  c.checkThread();
  Node* n = c.obtain(a);
  c.checkNotBuilding(n);
  c.ensureFresh(n);
  // The selector is primed with the current value, so the edge later compares against it.
  if (selector && !n->error) selector->changed(n->behavior->valuePtr());
  const std::uint64_t seen = mode == EdgeMode::future ? n->futureVersion : n->version;
  self->deps.push_back(Edge{n, mode, seen, std::move(selector)});
  // The edge is recorded before a rethrow, so the failed source's next change still rebuilds this
  // one.
  ++n->dependents[self];
  if (n->error && mode == EdgeMode::value) std::rethrow_exception(n->error);
  return n;
}

Node* findNode(ContainerImpl& c, NodeAddress a) {
  return c.find(a);
}
Behavior* behaviorOf(Node* n) {
  return n->behavior.get();
}
ContainerImpl& containerOf(Ref& ref) {
  return ref.checkedContainer();
}

std::shared_ptr<SubscriptionState> listenNode(ContainerImpl& c, NodeAddress a, RawListener listener,
                                              ListenOptions options, std::unique_ptr<Selector> selector,
                                              Ref* owner) {
  c.checkThread();
  Node* n = c.obtain(a);
  // Cycles are checked only when listening from inside a build.
  if (owner) c.checkNotBuilding(n);
  c.ensureFresh(n);  // built before the listener joins: it hears changes, not the first value
  auto s = std::make_shared<SubscriptionState>();
  s->node = n;
  s->listener = std::move(listener);
  s->options = std::move(options);
  s->selector = std::move(selector);
  n->listeners.push_back(s);
  try {
    if (n->error) {
      // onError is called here only when fireImmediately is set; later failures reach it through
      // fireError.
      if (s->options.fireImmediately && s->options.onError) s->options.onError(n->error);
    } else if (const void* v = n->behavior->valuePtr()) {
      if (s->selector) {
        // Primed even without fireImmediately, so the first listener call reflects a real change
        // of the part.
        s->selector->changed(v);
        if (s->options.fireImmediately) s->listener(nullptr, s->selector->selected());
      } else if (s->options.fireImmediately) {
        s->listener(nullptr, v);
      }
    }
  } catch (...) {
    // The caller gets the exception and no subscription: nothing may stay registered.
    c.releaseSubscription(*s);
    throw;
  }
  return s;
}

void valueChanged(Node* n, const void* previous, const void* next) {
  n->container->valueChanged(n, previous, next);
}

void futureRestarted(Node* n) {
  if (n) ++n->futureVersion;
}

void onNextChange(Node* n, std::function<void()> callback) {
  // A missing or disposed instance still runs the callback once, from the event loop.
  if (!n || n->disposed) {
    QTimer::singleShot(0, std::move(callback));
    return;
  }
  n->waiters.push_back(std::move(callback));
}

std::shared_ptr<NodeHandle> holdNode(Node* n) {
  n->container->checkThread();
  // The returned handle keeps the instance used until its last copy goes, when Hold releases it.
  auto h = std::make_shared<Hold>();
  h->node = n;
  n->holds.push_back(h.get());
  return h;
}

void refreshNode(Node* n) {
  n->container->checkThread();
  n->container->ensureFresh(n);
}
bool refMounted(const Ref& ref) {
  return ref.node_ != nullptr;
}
Node* refNode(const Ref& ref) {
  return ref.node_;
}
void throwDisposed(const char* what) {
  throw ProviderDisposedError(what);
}

void closeSubscription(const std::shared_ptr<SubscriptionState>& state) {
  if (state && state->node) state->node->container->releaseSubscription(*state);
}

}  // namespace detail

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides)
    : impl_(std::make_shared<detail::ContainerImpl>(this, std::move(overrides))) {}

ProviderContainer::~ProviderContainer() {
  // ended is set before disposeAll, so liveFacade reports no container while everything goes.
  impl_->ended = true;
  impl_->disposeAll();
}

void ProviderContainer::invalidate(const detail::ProviderTarget& target) {
  impl_->invalidate(target.address());
}

bool ProviderContainer::exists(const detail::ProviderTarget& target) const {
  impl_->checkThread();
  const detail::NodeAddress a = target.address();
  if (a.def->family && !a.key) return impl_->hasMember(a.def);  // a family exists while a member does
  return impl_->find(a) != nullptr;
}

void ProviderContainer::flush() {
  impl_->flush();
}
void ProviderContainer::disposeAll() {
  impl_->disposeAll();
}
void ProviderContainer::end() {
  impl_->ended = true;
  impl_->disposeAll();
}
bool ProviderContainer::ended() const {
  return impl_->ended;
}
ProviderContainer* ProviderContainer::liveFacade(const std::weak_ptr<detail::ContainerImpl>& impl) {
  const std::shared_ptr<detail::ContainerImpl> held = impl.lock();
  // Null once the container is gone or ended, so callers holding only the weak pointer can tell.
  return held && !held->ended ? held->facade : nullptr;
}

// ---- Ref ----

Ref::Ref(detail::ContainerImpl* container, detail::Node* node) : container_(container), node_(node) {}

Ref::~Ref() {
  // Deleting lifetime_ also deletes any QObject children it still has.
  delete lifetime_;
}

detail::ContainerImpl& Ref::checkedContainer() {
  if (!node_) throw ProviderDisposedError("Ref used after its build ended");
  return *container_;
}

void Ref::onDispose(std::function<void()> fn) {
  if (!node_) {
    fn();  // the build already ended: clean up at once
    return;
  }
  disposeHooks_.push_back(std::move(fn));
}

bool Ref::mounted() const {
  return node_ != nullptr;
}

void Ref::invalidateSelf() {
  // Does nothing once the build has ended.
  if (node_) container_->invalidateNode(node_);
}

void Ref::invalidate(const detail::ProviderTarget& target) {
  checkedContainer().invalidate(target.address());
}

KeepAliveLink Ref::keepAlive() {
  // Throws once the build has ended.
  checkedContainer();
  auto s = std::make_shared<detail::SubscriptionState>();
  s->node = node_;
  s->kind = detail::SubscriptionKind::keepAlive;
  ++node_->keepAliveLinks;
  // The link is also closed when this Ref ends, so it holds the instance until close() or the next
  // rebuild or disposal, whichever comes first.
  subscriptions_.push_back(s);
  return KeepAliveLink(s);
}

QObject* Ref::lifetime() {
  checkedContainer();
  // Created on first use and deleted when the build ends, taking its children with it.
  if (!lifetime_) lifetime_ = new QObject();
  return lifetime_;
}

ProviderContainer& Ref::container() {
  return *checkedContainer().facade;
}

void Ref::addSubscription(std::shared_ptr<detail::SubscriptionState> s) {
  subscriptions_.push_back(std::move(s));
}

void Ref::end() {
  if (!node_) return;
  // node_ is cleared first: hooks see the Ref as no longer mounted, and onDispose called inside a
  // hook runs at once.
  detail::Node* node = std::exchange(node_, nullptr);
  // Hooks run in reverse order of registration, and a failing hook doesn't stop the rest.
  for (auto it = disposeHooks_.rbegin(); it != disposeHooks_.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      qCWarning(lcState).noquote() << "dispose hook of" << node->describe()
                                   << "failed:" << describeException(std::current_exception());
    }
  }
  disposeHooks_.clear();
  auto subscriptions = std::move(subscriptions_);
  subscriptions_.clear();
  // Closing the subscriptions may leave sources unused; releaseSubscription makes them candidates.
  for (auto& s : subscriptions) detail::closeSubscription(s);
  delete std::exchange(lifetime_, nullptr);
}

}  // namespace velmora::platform
