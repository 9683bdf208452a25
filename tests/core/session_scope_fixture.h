#pragma once
// A provider scope wired to the fake backend: the authentication repository, the permission
// catalogues, the transport clients and the gateway all point at the fake's loopback ports, and
// the session's pauses run on a virtual clock when a test asks for one.

#include <QSettings>
#include <memory>
#include <optional>
#include <vector>

#include "backend_access_test_support.h"
#include "core/auth/providers/auth_provider.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/services/grpc/clients/grpc_clientlog_client.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/session/application/session_manager.h"
#include "core/session/providers/session_manager_provider.h"
#include "platform/state/provider_container.h"
#include "platform/time/clock.h"

namespace velmora::test {

class SessionScopeFixture : public BackendAccessFixture {
 protected:
  void SetUp() override {
    BackendAccessFixture::SetUp();
    QSettings().remove(SessionManager::kActiveTenantKey);
  }
  void TearDown() override {
    container_.reset();
    SessionManager::setClock(nullptr);
    QSettings().remove(SessionManager::kActiveTenantKey);
    BackendAccessFixture::TearDown();
  }

  // The session's retry pause and sign-in poll run on `clock` from now on.
  void useVirtualTime(platform::FakeClock& clock) { SessionManager::setClock(&clock); }

  platform::ProviderContainer& scope() {
    if (!container_) {
      auto auth = auth_;
      const GrpcEndpoint endpoint = endpoint_;
      std::vector<platform::ProviderOverride> overrides;
      overrides.push_back(authRepositoryProvider.overrideWithValue(auth));
      overrides.push_back(permissionRepositoryProvider.overrideWithValue(std::make_shared<PermissionRepository>(
          authBaseUrl(), [auth]() -> QCoro::Task<QString> { co_return co_await auth->getValidAccessToken(); })));
      overrides.push_back(grpcDataClientProvider.overrideWithValue(std::make_shared<GrpcDataClient>(auth, endpoint)));
      overrides.push_back(grpcLiveClientProvider.overrideWithValue(std::make_shared<GrpcLiveClient>(auth, endpoint)));
      overrides.push_back(
          grpcClientLogClientProvider.overrideWithValue(std::make_shared<GrpcClientLogClient>(auth, endpoint)));
      addScopeOverrides(overrides);
      container_ = std::make_unique<platform::ProviderContainer>(std::move(overrides));
    }
    return *container_;
  }

  // What a suite adds to the scope's overrides (its own services pointed at the fake backend).
  virtual void addScopeOverrides(std::vector<platform::ProviderOverride>& /*overrides*/) {}

  platform::AsyncValue<SessionModel> session() { return scope().read(sessionManagerProvider); }
  SessionManager& sessionManager() { return scope().notifier(sessionManagerProvider); }

  // Reads the session and pumps the event loop until it has a value or an error.
  platform::AsyncValue<SessionModel> settledSession(int timeoutMs = 10000) {
    (void)session();
    pumpUntil([&] { return !session().isLoading(); }, timeoutMs);
    return session();
  }

  size_t httpCount(const std::string& path) { return backend().recorder().httpRequests(path).size(); }

  static constexpr const char* kActionCatalogue = "/api/Auth/get-all-application-action-permissions";
  static constexpr const char* kFieldCatalogue = "/api/Auth/get-all-field-permissions";

  std::unique_ptr<platform::ProviderContainer> container_;
};

}  // namespace velmora::test
