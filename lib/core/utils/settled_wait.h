#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "core/utils/direct_wait.h"
#include "platform/state/ref.h"

namespace velmora {

// How an awaited provider settled: its failure, none when it has data. (A task cannot carry an
// exception pointer as its value.)
struct Settled {
  std::exception_ptr failure;
};

// Waits until an asynchronous provider is no longer loading, without making the caller depend on
// it: its failure (none when it has data). The wait is resumed straight from the provider's change
// (or from the end of the caller's build, which throws `endedText`), not from a later turn of the
// event loop, so a scope that goes right after the value arrived leaves no suspended start behind.
template <class T, class Member>
QCoro::Task<Settled> waitUntilSettled(platform::Ref& ref, Member provider, std::string endedText) {
  const platform::AsyncValue<T> current = ref.read(provider);
  if (!current.isLoading()) co_return Settled{current.hasError() ? current.error() : nullptr};
  auto wait = std::make_shared<DirectWait>();
  auto failure = std::make_shared<std::exception_ptr>();
  ref.listen(
      provider,
      [wait, failure](const platform::AsyncValue<T>*, const platform::AsyncValue<T>& next) {
        if (next.isLoading()) return;
        if (next.hasError()) *failure = next.error();
        wait->finish();
      },
      platform::ListenOptions{.onError = [wait, failure](std::exception_ptr error) {
        *failure = std::move(error);
        wait->finish();
      }});
  ref.onDispose([wait, endedText] { wait->finish(std::make_exception_ptr(std::runtime_error(endedText))); });
  co_await DirectWaitAwaiter{wait.get()};
  co_return Settled{*failure};
}

}  // namespace velmora
