#include "modules/members/member_app.h"

#include "modules/members/state/members_provider.h"

namespace velmora {

QCoro::Task<void> MemberApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  co_await ref.future(memberGroupTreeProvider(tenantId));
}

ModuleCore membersModuleCore() {
  ModuleCore core;
  core.key = QStringLiteral("personendaten");
  core.bootModule = BootModule::members;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return MemberApp::bootstrap(ref, tenantId); };
  return core;
}

}  // namespace velmora
