#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/demo_data.h"
#include "testing/fake_backend/fault_injector.h"
#include "testing/fake_backend/file_store.h"
#include "testing/fake_backend/token_service.h"

namespace velmora::fake {

// The state that all services of one fake backend share. Thread-safe through its parts.
class BackendCore {
 public:
  explicit BackendCore(DemoData data);

  std::optional<FakeUser> userByName(const QString& userName) const;
  std::optional<FakeUser> userById(qint64 id) const;
  void addUser(FakeUser user);  // replaces a user with the same id
  const std::vector<FakeTenant>& tenants() const { return tenants_; }
  const DemoData& data() const { return data_; }

  // Queues a command on every open live stream; how many it was queued to (0 while no server
  // runs). The gRPC server plugs itself in while it exists.
  int pushLive(const communicator::ProtoCommand& command) const;
  void setLiveSink(std::function<int(const communicator::ProtoCommand&)> sink);

  TokenService tokens;
  DataStore store;
  FileStore files;
  ActionRegistry registry;
  FaultInjector faults;
  CallRecorder recorder;
  std::atomic<bool> liveEcho{true};

 private:
  const DemoData data_;
  const std::vector<FakeTenant> tenants_;
  mutable std::mutex liveMutex_;
  std::function<int(const communicator::ProtoCommand&)> liveSink_;
  mutable std::mutex usersMutex_;
  std::vector<FakeUser> users_;
};

}  // namespace velmora::fake
