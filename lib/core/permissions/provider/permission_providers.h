#pragma once

#include <memory>

#include <QSet>
#include <QString>

#include "core/permissions/application/action_permissions_manager.h"
#include "core/permissions/application/field_permissions_manager.h"
#include "core/permissions/application/permission_service.h"
#include "core/permissions/data/permission_repository.h"
#include "platform/state/providers.h"

namespace velmora {

// Filled by the session build, emptied with the provider scope at logout.
extern const platform::Provider<std::shared_ptr<ActionPermissionsManager>> actionPermissionsManagerProvider;
extern const platform::Provider<std::shared_ptr<FieldPermissionsManager>> fieldPermissionsManagerProvider;
extern const platform::Provider<std::shared_ptr<PermissionRepository>> permissionRepositoryProvider;
extern const platform::Provider<std::shared_ptr<PermissionService>> permissionServiceProvider;

// The module keys the user may use in the active tenant; empty without a session.
extern const platform::Provider<QSet<QString>> enabledModulesProvider;

}  // namespace velmora
