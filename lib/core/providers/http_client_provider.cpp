#include "core/providers/http_client_provider.h"

#include <QNetworkAccessManager>

#include "core/config/app_info.h"
#include "core/config/env.h"

namespace velmora {

const platform::FutureProvider<std::shared_ptr<RoutedHttpClient>> httpClientProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<RoutedHttpClient>> {
      auto inner = std::make_unique<QNetworkAccessManager>();
      const QString build = co_await AppInfo::getAppVersionString();
      auto client =
          std::make_shared<RoutedHttpClient>(std::move(inner), build, appEnvironmentName(AppEnv::track()));
      if (ref.mounted()) ref.onDispose([client] { client->close(); });
      co_return client;
    },
    platform::ProviderOptions{.name = "httpClientProvider", .keepAlive = true});

}  // namespace velmora
