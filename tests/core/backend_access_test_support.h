/*
 * Builds, for each test, a fresh secure token store in a temporary folder, an authentication
 * repository that talks to the fake backend's auth URL and uses that store, and a loopback gRPC
 * endpoint on the fake backend's port. Tests that need a logged-in user call signIn, which asks
 * the fake backend for real-looking tokens and saves them through the repository. The gateway is
 * built lazily on first use, so it picks up whatever tokens were saved before. TearDown destroys
 * the gateway before the base fixture's own tear-down runs.
 */
#pragma once
// Shared set-up of the backend-access tests: a fake backend, a token store in a temp folder,
// the authentication repository, the transport clients and the gateway.

#include <QTemporaryDir>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/auth/data/auth_repository.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "support/fake_backend_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {

inline constexpr const char* kDemoUser = "anna.muster";
inline constexpr const char* kDemoPassword = "Demo-2024!";
inline constexpr const char* kDemoCode = "123456";

class BackendAccessFixture : public FakeBackendFixture {
 protected:
  void SetUp() override {
    FakeBackendFixture::SetUp();
    ASSERT_TRUE(dir_.isValid());
    // The store writes into dir_, which is new for every test, so no token saved by one test is
    // seen by another.
    store_ = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir_.path());
    auth_ = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{authBaseUrl(), QStringLiteral("1.0.0"), QStringLiteral("Velmora DEV"),
                             QStringLiteral("dev"), kAuthRequestTimeoutMs},
        store_);
    endpoint_ = GrpcEndpoint{"127.0.0.1", grpcPort(), true, "dev"};
  }
  void TearDown() override {
    // The gateway and the clients it owns are destroyed first, before the base fixture tears down.
    gateway_.reset();
    FakeBackendFixture::TearDown();
  }

  // Stores tokens of the demo user as if a login had happened.
  void signIn(const fake::TokenOptions& options = {}) {
    // The options are passed through to the fake backend's access-token minting, so a test can
    // shape the token it gets.
    const QString access = QString::fromLatin1(backend().accessTokenFor(kDemoUser, options));
    const QString refresh = QString::fromLatin1(backend().refreshTokenFor(kDemoUser));
    // saveTokens takes the refresh token first, then the access token, and run blocks until the
    // save has finished.
    run(auth_->saveTokens(refresh, access));
  }
  // Gives an empty string when the repository holds no access token.
  QString storedAccessToken() { return run(auth_->getAccessToken()).value_or(QString()); }

  GrpcGatewayService& gateway() {
    // The gateway is created on first call only, and later calls return the same instance; its
    // third dependency is left null.
    if (!gateway_) {
      gateway_ =
          std::make_unique<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth_, endpoint_),
                                               std::make_shared<GrpcDataClient>(auth_, endpoint_), nullptr);
    }
    return *gateway_;
  }

  QTemporaryDir dir_;
  std::shared_ptr<SecureStorageDesktop> store_;
  std::shared_ptr<AuthRepository> auth_;
  GrpcEndpoint endpoint_;
  std::unique_ptr<GrpcGatewayService> gateway_;
};

}  // namespace velmora::test
