/*
 * Builds the shared state of one fake backend from DemoData and registers every area's handlers in
 * the constructor, so the registry is complete once construction returns. User lookups and edits
 * share one mutex, and the live sink has its own.
 */
#include "testing/fake_backend/backend_core.h"

#include "testing/fake_backend/backend_areas.h"

namespace velmora::fake {

// Members initialize in declaration order: tokens and store read data before it is moved into
// data_, and tenants_ and users_ then copy from data_.
BackendCore::BackendCore(DemoData data)
    : tokens(data.signingKey, data.signingAlgorithm, data.accessTokenLifetimeSeconds),
      store(data),
      data_(std::move(data)),
      tenants_(data_.tenants),
      users_(data_.users) {
  registerAllAreas(registry);
}

int BackendCore::pushLive(const communicator::ProtoCommand& command) const {
  std::function<int(const communicator::ProtoCommand&)> sink;
  {
    // The sink is copied under the lock and called outside it, so liveMutex_ is not held while the
    // sink runs.
    std::lock_guard lock(liveMutex_);
    sink = liveSink_;
  }
  return sink ? sink(command) : 0;
}

void BackendCore::setLiveSink(std::function<int(const communicator::ProtoCommand&)> sink) {
  std::lock_guard lock(liveMutex_);
  liveSink_ = std::move(sink);
}

std::optional<FakeUser> BackendCore::userByName(const QString& userName) const {
  std::lock_guard lock(usersMutex_);
  for (const auto& user : users_) {
    if (user.userName == userName) return user;
  }
  return std::nullopt;
}

std::optional<FakeUser> BackendCore::userById(qint64 id) const {
  std::lock_guard lock(usersMutex_);
  for (const auto& user : users_) {
    if (user.id == id) return user;
  }
  return std::nullopt;
}

void BackendCore::addUser(FakeUser user) {
  std::lock_guard lock(usersMutex_);
  for (auto& existing : users_) {
    if (existing.id == user.id) {
      // A user whose id already exists is overwritten in place and keeps its position.
      existing = std::move(user);
      return;
    }
  }
  users_.push_back(std::move(user));
}

}  // namespace velmora::fake
