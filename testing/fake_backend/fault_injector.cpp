/*
 * Keeps the faults tests plant (per action, per HTTP path, and one slot each for live streams and
 * log uploads) together with an optional outage, all under one mutex. Services take a fault per
 * call, which counts it down. hold blocks a call on a condition variable until a release, the
 * shutdown, the caller's cancel check or its deadline ends it. releaseHangs bumps a generation
 * counter that every waiting call compares with the value it read on arrival, and shutdown sets a
 * flag.
 */
#include "testing/fake_backend/fault_injector.h"

namespace velmora::fake {
namespace {

// Returns the fault as it was before counting. Negative times never count down. Positive times do,
// and the entry is erased at zero: with times 2, two takes return it and the third finds nothing.
template <typename Map, typename Key>
auto take(Map& map, const Key& key) -> std::optional<typename Map::mapped_type> {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  auto fault = it->second;
  if (it->second.times > 0 && --it->second.times == 0) map.erase(it);
  return fault;
}

}  // namespace

void FaultInjector::setActionFault(int action, ActionFault fault) {
  std::lock_guard lock(mutex_);
  // times 0 erases instead, since such an entry would never count down and so would apply forever.
  if (fault.times == 0) {
    actionFaults_.erase(action);
  } else {
    actionFaults_[action] = std::move(fault);
  }
}

void FaultInjector::clearActionFault(int action) {
  std::lock_guard lock(mutex_);
  actionFaults_.erase(action);
}

std::optional<ActionFault> FaultInjector::takeActionFault(int action) {
  std::lock_guard lock(mutex_);
  // The action's own fault wins; otherwise the outage applies, which is never counted down.
  if (auto fault = take(actionFaults_, action)) return fault;
  return outage_;
}

void FaultInjector::setOutage(std::optional<ActionFault> fault) {
  std::lock_guard lock(mutex_);
  outage_ = std::move(fault);
}

void FaultInjector::setLiveFault(ActionFault fault) {
  std::lock_guard lock(mutex_);
  // A single slot under key 0: setting replaces any earlier live fault.
  liveFault_.clear();
  if (fault.times != 0) liveFault_[0] = std::move(fault);
}

std::optional<ActionFault> FaultInjector::takeLiveFault() {
  std::lock_guard lock(mutex_);
  // Live refusals also fall back to the outage. Log and HTTP faults do not.
  if (auto fault = take(liveFault_, 0)) return fault;
  return outage_;
}

void FaultInjector::setLogFault(ActionFault fault) {
  std::lock_guard lock(mutex_);
  logFault_.clear();
  if (fault.times != 0) logFault_[0] = std::move(fault);
}

std::optional<ActionFault> FaultInjector::takeLogFault() {
  std::lock_guard lock(mutex_);
  return take(logFault_, 0);
}

void FaultInjector::setHttpFault(const std::string& path, HttpFault fault) {
  std::lock_guard lock(mutex_);
  if (fault.times == 0) {
    httpFaults_.erase(path);
  } else {
    httpFaults_[path] = std::move(fault);
  }
}

void FaultInjector::clearHttpFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  httpFaults_.erase(path);
}

std::optional<HttpFault> FaultInjector::takeHttpFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Paths match only exactly, as map keys.
  return take(httpFaults_, path);
}

void FaultInjector::setLogServiceDown(bool down) {
  std::lock_guard lock(mutex_);
  logDown_ = down;
}

bool FaultInjector::logServiceDown() const {
  std::lock_guard lock(mutex_);
  return logDown_;
}

// The shutdown flag, the release generation and the hung count are left as they are.
void FaultInjector::clearAll() {
  std::lock_guard lock(mutex_);
  actionFaults_.clear();
  liveFault_.clear();
  logFault_.clear();
  httpFaults_.clear();
  outage_.reset();
  logDown_ = false;
}

bool FaultInjector::waitUntil(std::chrono::steady_clock::time_point until, unsigned arrival,
                              const std::function<bool()>& cancelled) {
  std::unique_lock lock(mutex_);
  // Counts every wait, delays as well as hangs. Each exit path passes the decrement below.
  ++hung_;
  bool released = false;
  while (true) {
    // Any release since the call read releases() frees it, even one that came before it got here.
    if (shutdown_ || releaseGeneration_ != arrival) {
      released = true;
      break;
    }
    if (cancelled) {
      // The check may be slow (the HTTP side reads the kernel's connection table): it runs
      // unlocked, so that planting or releasing faults never waits for it.
      lock.unlock();
      const bool gone = cancelled();
      lock.lock();
      if (gone) {
        released = true;
        break;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    // The deadline passed without a release, so released stays false.
    if (now >= until) break;
    // Short slices so that a cancelled client call ends the wait promptly; a release while the
    // check above ran unlocked is caught by the predicate.
    wake_.wait_until(lock, std::min(until, now + std::chrono::milliseconds(20)),
                     [&] { return shutdown_ || releaseGeneration_ != arrival; });
  }
  --hung_;
  return released;
}

unsigned FaultInjector::releases() const {
  std::lock_guard lock(mutex_);
  return releaseGeneration_;
}

void FaultInjector::hold(unsigned arrival, bool hang, std::chrono::milliseconds delay,
                         const std::function<bool()>& cancelled) {
  if (hang) {
    // The maximum time point means only a release, shutdown or cancel ends the hang. Its result is
    // not needed.
    waitUntil(std::chrono::steady_clock::time_point::max(), arrival, cancelled);
    // The release that ended the hang does not also cut the delay short.
    arrival = releases();
  }
  // A zero or negative delay skips the wait.
  if (delay.count() > 0) waitUntil(std::chrono::steady_clock::now() + delay, arrival, cancelled);
}

void FaultInjector::releaseHangs() {
  {
    std::lock_guard lock(mutex_);
    ++releaseGeneration_;
  }
  // Notified after the lock is dropped. Waiters recheck the generation in their predicate.
  wake_.notify_all();
}

void FaultInjector::shutdown() {
  {
    std::lock_guard lock(mutex_);
    // Nothing here clears the flag, so after shutdown every later hold returns at once.
    shutdown_ = true;
  }
  wake_.notify_all();
}

bool FaultInjector::isShutdown() const {
  std::lock_guard lock(mutex_);
  return shutdown_;
}

int FaultInjector::hungCount() const {
  std::lock_guard lock(mutex_);
  return hung_;
}

}  // namespace velmora::fake
