/*
 * Builds the scope's routed HTTP client once, after reading the app version string, and keeps it
 * for the life of the scope. While the provider is mounted, the client is closed on disposal and
 * the session is watched: when the active tenant changes from one nonzero tenant to another, the
 * transfers under way are ended. The first tenant to appear after none ends nothing.
 */
#include "core/providers/http_client_provider.h"

#include <QNetworkAccessManager>

#include "core/config/app_info.h"
#include "core/config/env.h"
#include "core/session/providers/session_manager_provider.h"

namespace velmora {

namespace {

// Zero means no usable tenant: there is no session value yet, or the session is in an error state
// even if an older value is kept.
int64_t httpActiveTenantOf(const platform::AsyncValue<SessionModel>& session) {
  const SessionModel* value = session.valueOrNull();
  return value && !session.hasError() ? value->activeTenantId : 0;
}

}  // namespace

const platform::FutureProvider<std::shared_ptr<RoutedHttpClient>> httpClientProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<RoutedHttpClient>> {
      auto inner = std::make_unique<QNetworkAccessManager>();
      const QString build = co_await AppInfo::getAppVersionString();
      auto client =
          std::make_shared<RoutedHttpClient>(std::move(inner), build, appEnvironmentName(AppEnv::track()));
      if (ref.mounted()) {
        ref.onDispose([client] { client->close(); });
        // Every transfer is started for the parish shown: another parish ends those under way.
        auto shownTenant = std::make_shared<int64_t>(httpActiveTenantOf(ref.read(sessionManagerProvider)));
        const std::weak_ptr<RoutedHttpClient> weak = client;
        ref.listen(sessionManagerProvider,
                   [weak, shownTenant](const platform::AsyncValue<SessionModel>*,
                                       const platform::AsyncValue<SessionModel>& next) {
                     const int64_t tenant = httpActiveTenantOf(next);
                     if (tenant == 0 || tenant == *shownTenant) return;
                     // Example: with 0 shown, a next value of 5 only records 5; with 5 shown, a
                     // next value of 7 records 7 and ends the transfers. A next value of 0
                     // returned above and left 5 recorded, so logging back in to 5 ends nothing.
                     const bool switched = *shownTenant != 0;
                     *shownTenant = tenant;
                     if (const auto live = weak.lock(); live && switched) live->endTransfers();
                   });
      }
      co_return client;
    },
    platform::ProviderOptions{.name = "httpClientProvider", .keepAlive = true});

}  // namespace velmora
