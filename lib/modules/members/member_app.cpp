#include "modules/members/member_app.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/utils/direct_wait.h"
#include "modules/members/state/members_provider.h"

namespace velmora {

QCoro::Task<void> MemberApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  const auto tree = memberGroupTreeProvider(tenantId);
  // The wait for the tree is resumed straight from the tree provider's change (or from the end of the
  // boot provider's build), not from a later turn of the event loop, so a scope that goes away right
  // after the tree arrived leaves no suspended start behind.
  auto wait = std::make_shared<DirectWait>();
  const platform::AsyncValue<MemberGroupTree> current = ref.read(tree);
  if (!current.isLoading()) {
    if (current.hasError()) std::rethrow_exception(current.error());
    co_return;
  }
  ref.listen(
      tree,
      [wait](const platform::AsyncValue<MemberGroupTree>*, const platform::AsyncValue<MemberGroupTree>& next) {
        if (next.isLoading()) return;
        wait->finish(next.hasError() ? next.error() : nullptr);
      },
      platform::ListenOptions{.onError = [wait](std::exception_ptr failure) { wait->finish(std::move(failure)); }});
  ref.onDispose([wait] {
    wait->finish(std::make_exception_ptr(std::runtime_error("members start ended before the group tree loaded")));
  });
  co_await DirectWaitAwaiter{wait.get()};
}

ModuleCore membersModuleCore() {
  ModuleCore core;
  core.key = QStringLiteral("personendaten");
  core.bootModule = BootModule::members;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return MemberApp::bootstrap(ref, tenantId); };
  return core;
}

}  // namespace velmora
