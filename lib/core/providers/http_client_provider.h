#pragma once

#include <memory>

#include "core/services/rest/routed_http_client.h"
#include "platform/state/providers.h"

namespace velmora {

// The routed HTTP client of the scope (version "+" build as build text); closed on disposal.
extern const platform::FutureProvider<std::shared_ptr<RoutedHttpClient>> httpClientProvider;

}  // namespace velmora
