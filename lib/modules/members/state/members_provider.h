#pragma once

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/members/data/members_repository.h"
#include "modules/members/domain/member_group_tree.h"
#include "platform/state/providers.h"

namespace velmora {

// The members repository over the scope's gateway.
extern const platform::FutureProvider<std::shared_ptr<MembersRepository>> membersRepositoryProvider;

// Loads the group tree of a tenant: the groups and the folders, stores them in
// groupHeaderNotifierProvider and groupFolderNotifierProvider, and builds the tree from those
// holders; orphans are logged as a warning. A failed query is shown on the error bus, counts as an
// empty list and is noted as the members' load failure of the tenant (moduleLoadFailureProvider),
// which the views show with a way to load again. Fails only when the repository itself cannot be had.
QCoro::Task<MemberGroupTree> loadMemberGroupTree(platform::Ref& ref, int64_t tenantId);

// The group tree of each tenant, loaded on first read and again when the language changes (the
// root titles and group names follow it). Kept for the life of the scope; the drawer shows it
// and reloads it with `invalidate` after a failure.
extern const platform::FutureProviderFamily<MemberGroupTree, int64_t> memberGroupTreeProvider;

}  // namespace velmora
