#include "modules/members/member_app.h"

#include <exception>
#include <utility>

#include "core/utils/settled_wait.h"
#include "modules/members/state/members_provider.h"

namespace velmora {

QCoro::Task<void> MemberApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  // The start ends once the group tree has loaded; a failed tree fails the start.
  auto settled = waitUntilSettled<MemberGroupTree>(ref, memberGroupTreeProvider(tenantId),
                                                   "members start ended before the group tree loaded");
  const Settled tree = co_await std::move(settled);
  if (tree.failure) std::rethrow_exception(tree.failure);
}

ModuleCore membersModuleCore() {
  ModuleCore core;
  core.key = QStringLiteral("personendaten");
  core.bootModule = BootModule::members;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return MemberApp::bootstrap(ref, tenantId); };
  return core;
}

}  // namespace velmora
