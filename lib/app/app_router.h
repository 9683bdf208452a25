#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "core/auth/domain/states/auth_state.h"
#include "platform/router/router.h"
#include "platform/state/providers.h"

namespace velmora {

// Branch indexes of the stateful shell, in their fixed order.
enum class AppBranch { dashboard = 0, members = 1, events = 2, documents = 3, worktime = 4, keyManagement = 5, search = 6 };
inline constexpr int kAppBranchCount = 7;

// Where a location leads, for a router built for `auth`, with the update flag as given;
// none to stay.
std::optional<QString> appRedirect(const AuthState& auth, bool updateRequired, const QString& path);

// "/dashboard" when signed in, else "/".
QString appInitialLocation(const AuthState& auth);

// The router of the application, rebuilt on every change of the authentication state. The
// old router is deleted at the end of the turn (its pages may still be on the stack).
extern const platform::Provider<std::shared_ptr<platform::Router>> appRouterProvider;

}  // namespace velmora
