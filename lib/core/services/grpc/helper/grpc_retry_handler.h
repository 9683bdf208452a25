#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include "core/auth/data/auth_repository.h"
#include "core/utils/app_time.h"
#include "platform/time/clock_sleep.h"
#include "core/services/grpc/helper/grpc_call_options.h"
#include "core/services/grpc/helper/grpc_stream_handle.h"

namespace velmora {

// Repeats a failed call once where the policy allows: after a successful token refresh on
// UNAUTHENTICATED, or after a short pause on a passing transport fault.
class GrpcRetryHandler {
 public:
  static constexpr std::chrono::milliseconds kTransientPause{300};
  // The pause runs on the application clock (`AppTime::clock()`), so tests drive it in virtual time.
  static platform::ClockSleep transientPause() {
    return platform::ClockSleep(AppTime::clock(), static_cast<int>(kTransientPause.count()));
  }

  static bool isTransientTransportError(const GrpcStatusError& error);
  // UNKNOWN mentioning "426" or "x-update-required". Informational only.
  static bool isUpdateRequired(const GrpcStatusError& error);

  // `call(options)` returns an awaitable of the response.
  template <typename Resp, typename Call>
  static QCoro::Task<Resp> execute(std::shared_ptr<AuthRepository> auth, Call call, GrpcCallOptions options,
                                   bool retryTransientTransport = false) {
    std::optional<GrpcStatusError> first;
    try {
      co_return co_await call(options);
    } catch (const GrpcStatusError& e) {
      first = e;
    }
    if (first->code() == grpc::StatusCode::UNAUTHENTICATED) {
      auto renewed = co_await renewedOptions(auth, options);
      if (!renewed) throw *first;
      co_return co_await call(*renewed);
    }
    (void)isUpdateRequired(*first);
    if (retryTransientTransport && isTransientTransportError(*first)) {
      co_await transientPause();
      co_return co_await call(options);
    }
    throw *first;
  }

  // `call(options)` returns a GrpcStreamHandle<T>. Produced lazily when listened to.
  template <typename T, typename Call>
  static QCoro::AsyncGenerator<T> executeStream(std::shared_ptr<AuthRepository> auth, Call call,
                                                GrpcCallOptions options) {
    size_t delivered = 0;
    std::optional<GrpcStatusError> first;
    {
      GrpcStreamHandle<T> stream = call(options);
      try {
        while (true) {
          std::optional<T> item = co_await stream.next();
          if (!item) break;
          ++delivered;
          co_yield std::move(*item);
        }
      } catch (const GrpcStatusError& e) {
        first = e;
      }
    }
    if (!first) co_return;

    std::optional<GrpcCallOptions> retryOptions;
    if (first->code() == grpc::StatusCode::UNAUTHENTICATED) {
      retryOptions = co_await renewedOptions(auth, options);
      if (!retryOptions) throw *first;
    } else {
      (void)isUpdateRequired(*first);
      if (delivered > 0 || !isTransientTransportError(*first)) throw *first;
      co_await transientPause();
      retryOptions = options;
    }
    // The repeat starts the answer from the beginning: skip what the listener already has.
    GrpcStreamHandle<T> again = call(*retryOptions);
    size_t skip = delivered;
    while (true) {
      std::optional<T> item = co_await again.next();
      if (!item) break;
      if (skip > 0) {
        --skip;
        continue;
      }
      co_yield std::move(*item);
    }
  }

 private:
  // After a refresh: the options with the new bearer token; nullopt when the refresh failed.
  static QCoro::Task<std::optional<GrpcCallOptions>> renewedOptions(std::shared_ptr<AuthRepository> auth,
                                                                    GrpcCallOptions options);
};

}  // namespace velmora
