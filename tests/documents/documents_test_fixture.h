#pragma once
// The documents module against the fake backend: a provider scope whose gateway, HTTP client and
// file service point at the fake's loopback ports, and a repository made over them.

#include <QNetworkAccessManager>
#include <memory>
#include <vector>

#include "core/providers/http_client_provider.h"
#include "core/session_scope_fixture.h"
#include "core/services/rest/routed_http_client.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/state/document_infra_providers.h"

namespace velmora::test {

class DocumentsFixture : public SessionScopeFixture {
 protected:
  void TearDown() override {
    container_.reset();
    http_.reset();
    SessionScopeFixture::TearDown();
  }

  DocumentTransferConfig transferConfig() const { return {restBaseUrl(), QStringLiteral("dev")}; }

  std::shared_ptr<RoutedHttpClient> http() {
    if (!http_) {
      http_ = std::make_shared<RoutedHttpClient>(std::make_unique<QNetworkAccessManager>(), QStringLiteral("1.0.0+1"),
                                                 QStringLiteral("dev"));
    }
    return http_;
  }

  // A repository over the test's gateway and HTTP client (not the scope's).
  DocumentRepository repository() {
    (void)gateway();
    return DocumentRepository(std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}), http(),
                              transferConfig());
  }

  // The session scope gets the test's HTTP client and the fake's file service.
  void addScopeOverrides(std::vector<platform::ProviderOverride>& overrides) override {
    overrides.push_back(httpClientProvider.overrideWithValue(
        platform::AsyncValue<std::shared_ptr<RoutedHttpClient>>::data(http())));
    overrides.push_back(documentTransferConfigProvider.overrideWithValue(transferConfig()));
  }

  // How many calls of the action the fake saw for the tenant.
  size_t callsOf(int action, int64_t tenantId = -1) {
    size_t count = 0;
    for (const auto& call : backend().calls()) {
      if (call.action() != action) continue;
      if (tenantId >= 0 && call.header("tenant-id") != std::to_string(tenantId)) continue;
      ++count;
    }
    return count;
  }

  std::shared_ptr<RoutedHttpClient> http_;
};

}  // namespace velmora::test
