#include "modules/members/member_app.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "modules/members/state/members_provider.h"

namespace velmora {

namespace {

// The bootstrap's wait for the tree. It is resumed straight from the tree provider's change (or
// from the end of the boot provider's build), not from a later turn of the event loop, so a scope
// that goes away right after the tree arrived leaves no suspended start behind.
struct MemberAppTreeWait {
  std::coroutine_handle<> handle;
  bool done = false;
  std::exception_ptr error;

  void finish(std::exception_ptr failure) {
    if (done) return;
    done = true;
    error = std::move(failure);
    if (auto h = std::exchange(handle, {})) h.resume();
  }
};

// Holds a plain pointer: the waiting frame owns the state.
struct MemberAppTreeAwaiter {
  MemberAppTreeWait* wait;
  bool await_ready() const noexcept { return wait->done; }
  void await_suspend(std::coroutine_handle<> h) noexcept { wait->handle = h; }
  void await_resume() const {
    if (wait->error) std::rethrow_exception(wait->error);
  }
};

}  // namespace

QCoro::Task<void> MemberApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  const auto tree = memberGroupTreeProvider(tenantId);
  auto wait = std::make_shared<MemberAppTreeWait>();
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
  co_await MemberAppTreeAwaiter{wait.get()};
}

ModuleCore membersModuleCore() {
  ModuleCore core;
  core.key = QStringLiteral("personendaten");
  core.bootModule = BootModule::members;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return MemberApp::bootstrap(ref, tenantId); };
  return core;
}

}  // namespace velmora
