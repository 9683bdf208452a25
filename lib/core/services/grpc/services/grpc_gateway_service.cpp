/*
 * Runs every backend call of the gateway. Each query, stream or command first awaits one shared
 * initialisation of the live and data clients, then stamps the tenant into the envelope's meta,
 * builds call options for that tenant and hands the call to the retry handler on the data client
 * the action selects. All mutable data sits in one State held by shared_ptr; each coroutine copies
 * that pointer, so a call still suspended after the gateway is gone keeps the clients alive and
 * can read the `disposed` flag. A GrpcStatusError left after retries may reach the observer's
 * `lost` hook and is rethrown; a successful answer fires `back`.
 */
#include "core/services/grpc/services/grpc_gateway_service.h"

#include <limits>
#include <stdexcept>

#include "core/logging/app_logger.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/helper/grpc_retry_handler.h"
#include "core/services/grpc/helper/ui_completion.h"

namespace velmora {

// Shared by the gateway and every coroutine it starts. `ready` stays null until the first call
// starts initialisation and is never reset afterwards.
struct GrpcGatewayService::State {
  std::shared_ptr<GrpcLiveClient> live;
  std::shared_ptr<GrpcDataClient> data;
  MessageCallback onMessage;
  std::shared_ptr<SharedResult<bool>> ready;
  bool disposed = false;
  std::unique_ptr<GatewayLiveStream> liveStream;
  GrpcGatewayService::ConnectionObserver connection;

  // A transport failure that means the backend cannot be reached right now.
  void failed(const GrpcStatusError& error, int64_t tenantId) const {
    // Stays silent once disposed, when no `lost` hook is set, or when the retry handler does not
    // class the error as transient. The status message is preferred; when it is empty, the
    // exception's what() text is used instead.
    if (disposed || !connection.lost || !GrpcRetryHandler::isTransientTransportError(error)) return;
    const QString text = QString::fromStdString(error.statusMessage());
    connection.lost(tenantId, text.isEmpty() ? QString::fromUtf8(error.what()) : text);
  }
  // Fires after every answer, not only after one that follows a lost connection, so an observer
  // receives repeated `back` calls.
  void answered() const {
    if (!disposed && connection.back) connection.back();
  }
};

// Checks the range before narrowing. For example, 2147483648 (int32 max + 1) throws instead of
// wrapping to a negative id, while -2147483648 still passes.
void writeTenantMeta(communicator::ProtoMeta* meta, int64_t tenantId) {
  if (tenantId < std::numeric_limits<int32_t>::min() || tenantId > std::numeric_limits<int32_t>::max()) {
    throw std::out_of_range("tenant id out of range: " + std::to_string(tenantId));
  }
  meta->set_tenantid(static_cast<int32_t>(tenantId));
}

GrpcGatewayService::GrpcGatewayService(std::shared_ptr<GrpcLiveClient> liveClient,
                                       std::shared_ptr<GrpcDataClient> dataClient, MessageCallback onMessage)
    : state_(std::make_shared<State>()) {
  state_->live = std::move(liveClient);
  state_->data = std::move(dataClient);
  state_->onMessage = std::move(onMessage);
}

// dispose returns at once on a second call, so an explicit dispose followed by destruction does
// its work only once.
GrpcGatewayService::~GrpcGatewayService() {
  dispose();
}

bool GrpcGatewayService::isDisposed() const {
  return state_->disposed;
}
const std::shared_ptr<GrpcLiveClient>& GrpcGatewayService::liveClient() const {
  return state_->live;
}
const std::shared_ptr<GrpcDataClient>& GrpcGatewayService::dataClient() const {
  return state_->data;
}
const GrpcGatewayService::MessageCallback& GrpcGatewayService::messageCallback() const {
  return state_->onMessage;
}
// The State takes ownership; any previously plugged stream object is destroyed here.
void GrpcGatewayService::setLiveStream(std::unique_ptr<GatewayLiveStream> live) {
  state_->liveStream = std::move(live);
}
GatewayLiveStream* GrpcGatewayService::liveStream() const {
  return state_->liveStream.get();
}
void GrpcGatewayService::setConnectionObserver(ConnectionObserver observer) {
  state_->connection = std::move(observer);
}

// The live client is initialised before the data client. The disposed check between them skips the
// data client when dispose ran during the first await. A throw from either client reaches
// awaitReady, which stores it.
QCoro::Task<void> GrpcGatewayService::initialize() {
  auto state = state_;
  if (state->disposed) co_return;
  AppLogger::info(
      QStringLiteral("[GrpcGatewayService] Initialisieren"),
      {.source = QStringLiteral("GrpcGatewayServcie/initialize"), .sourceType = LogSourceType::system});
  co_await state->live->ensureInitialized();
  if (state->disposed) co_return;
  co_await state->data->ensureInitialized();
}

namespace {

// Readiness: the first caller starts the initialisation; everyone awaits the same result.
QCoro::Task<void> awaitReady(GrpcGatewayService& gateway, std::shared_ptr<SharedResult<bool>>& ready) {
  // `ready` is assigned before the first co_await. Callers that arrive while initialisation is
  // suspended therefore see a non-null result and wait on it, instead of starting a second
  // initialisation. A failure is stored in that same result and `ready` is not cleared, so later
  // calls await the failed result rather than initialising again.
  if (!ready) {
    auto pending = std::make_shared<SharedResult<bool>>();
    ready = pending;
    std::exception_ptr failure;
    try {
      co_await gateway.initialize();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure)
      pending->fail(failure);
    else
      pending->complete(true);
  }
  // Copied so the result stays alive for the wait even if the State field were replaced.
  auto pending = ready;
  co_await SharedResult<bool>::wait(pending);
}

// A call asked for after the gateway was disposed: it fails at once instead of going out (a
// repeat after a token refresh can come that late) and leaving its caller waiting for an answer
// nobody will deliver any more.
template <typename T>
std::shared_ptr<UiCompletion<T>> cancelledCall() {
  // The completion is already failed, so awaiting it resumes at once with a CANCELLED
  // GrpcStatusError instead of sending anything.
  auto completion = UiCompletion<T>::create();
  completion->fail(std::make_exception_ptr(GrpcStatusError(grpc::StatusCode::CANCELLED, "Gateway disposed")));
  return completion;
}

}  // namespace

QCoro::Task<communicator::ProtoQuery> GrpcGatewayService::query(communicator::ProtoQuery query,
                                                                int64_t tenantId) {
  GrpcCallOrder alone;
  return this->query(std::move(query), tenantId, std::move(alone));
}

QCoro::Task<communicator::ProtoQuery> GrpcGatewayService::query(communicator::ProtoQuery query,
                                                                int64_t tenantId, GrpcCallOrder order) {
  auto state = state_;
  auto data = state->data;
  // After `data`: the slot closes first, so a start that runs meanwhile still finds the client.
  GrpcTurnSlot slot(std::move(order));
  // Initialisation is awaited before the tenant check, so an out-of-range tenant id throws
  // std::out_of_range only after the clients are ready.
  co_await awaitReady(*this, state->ready);
  writeTenantMeta(query.mutable_meta(), tenantId);
  const GrpcCallOptions options = co_await data->buildDataOptions(tenantId);
  const DataService service = data->clientForAction(query.action());
  // The first attempt goes out in line; a repeat follows it at once (the next in line waits).
  bool inLine = slot.inLine();
  // Handed over as a named object: g++ 12 destroys a lambda prvalue argument of a coroutine twice.
  const auto call = [state, data, service, &query, &slot, &inLine](const GrpcCallOptions& o) {
    // Checked on every attempt, so a retry scheduled after dispose, such as one following a token
    // refresh, fails at once.
    if (state->disposed) return UiCompletion<communicator::ProtoQuery>::Awaiter{cancelledCall<communicator::ProtoQuery>()};
    // Only the first invocation goes through callQueryInTurn with the slot; every later retry uses
    // plain callQuery. The reference captures stay valid because this coroutine frame owns
    // `query`, `slot` and `inLine` while `attempt` is awaited.
    if (std::exchange(inLine, false))
      return UiCompletion<communicator::ProtoQuery>::Awaiter{data->callQueryInTurn(service, query, o, slot)};
    return UiCompletion<communicator::ProtoQuery>::Awaiter{data->callQuery(service, query, o)};
  };
  std::optional<communicator::ProtoQuery> answer;
  try {
    auto attempt =
        GrpcRetryHandler::execute<communicator::ProtoQuery>(data->authRepository(), call, options, true);
    answer = co_await std::move(attempt);
  } catch (const GrpcStatusError& e) {
    state->failed(e, tenantId);
    throw;
  }
  // The answer counts as reaching the backend even when its envelope carries an error code; that
  // error is only logged and returned.
  state->answered();
  communicator::ProtoQuery response = std::move(*answer);
  if (response.has_error() && response.error().code() != communicator::ERROR_NONE) {
    AppLogger::logProtoErrorFromQuery(response.error(), query);
  }
  co_return response;
}

QCoro::AsyncGenerator<communicator::ProtoQuery> GrpcGatewayService::queryStream(
    communicator::ProtoQuery query, int64_t tenantId) {
  auto state = state_;
  co_await awaitReady(*this, state->ready);
  writeTenantMeta(query.mutable_meta(), tenantId);
  auto data = state->data;
  const GrpcCallOptions options = co_await data->buildDataOptions(tenantId);
  const DataService service = data->clientForAction(query.action());
  // The lambda keeps its own copy of the stamped query, so every retry of the stream sends the
  // same envelope.
  const auto call = [data, service, query](const GrpcCallOptions& o) {
    return data->callQueryStream(service, query, o);
  };
  auto items =
      GrpcRetryHandler::executeStream<communicator::ProtoQuery>(data->authRepository(), call, options);
  // After the first failing item, every later item is read but dropped. For items A, E1, B, E2,
  // the listener gets A, then E1 once the stream has ended.
  std::optional<communicator::ProtoQuery> firstError;
  try {
    auto it = co_await items.begin();
    while (it != items.end()) {
      communicator::ProtoQuery& item = *it;
      if (item.has_error() && item.error().code() != communicator::ERROR_NONE) {
        AppLogger::logProtoErrorFromQuery(item.error(), query);
        if (!firstError) firstError = std::move(item);
      } else if (!firstError) {
        co_yield std::move(item);
      }
      co_await ++it;
    }
  } catch (const GrpcStatusError& e) {
    state->failed(e, tenantId);
    throw;
  }
  // Reached only when the stream drains without a transport error. A listener that stops early
  // destroys the generator, so neither hook fires.
  state->answered();
  if (firstError) co_yield std::move(*firstError);
}

// --- streamed answer with every item ---
QCoro::AsyncGenerator<communicator::ProtoQuery> GrpcGatewayService::queryStreamAll(
    communicator::ProtoQuery query, int64_t tenantId) {
  auto state = state_;
  co_await awaitReady(*this, state->ready);
  writeTenantMeta(query.mutable_meta(), tenantId);
  auto data = state->data;
  const GrpcCallOptions options = co_await data->buildDataOptions(tenantId);
  const DataService service = data->clientForAction(query.action());
  const auto call = [data, service, query](const GrpcCallOptions& o) {
    return data->callQueryStream(service, query, o);
  };
  auto items =
      GrpcRetryHandler::executeStream<communicator::ProtoQuery>(data->authRepository(), call, options);
  try {
    auto it = co_await items.begin();
    while (it != items.end()) {
      communicator::ProtoQuery& item = *it;
      if (item.has_error() && item.error().code() != communicator::ERROR_NONE) {
        AppLogger::logProtoErrorFromQuery(item.error(), query);
      }
      // Every item is passed on in backend order; a failing one is logged first and yielded like
      // any other.
      co_yield std::move(item);
      co_await ++it;
    }
  } catch (const GrpcStatusError& e) {
    state->failed(e, tenantId);
    throw;
  }
  state->answered();
}
// --- end streamed answer with every item ---

QCoro::Task<communicator::ProtoCommand> GrpcGatewayService::command(communicator::ProtoCommand command,
                                                                    int64_t tenantId) {
  auto state = state_;
  co_await awaitReady(*this, state->ready);
  writeTenantMeta(command.mutable_meta(), tenantId);
  // A restart happens only when a stream is plugged in, the gateway is not disposed, and the
  // stream is neither active, starting nor stopped by hand. A stream that dropped on its own is
  // restarted; one stopped through dispose is not.
  if (auto* live = state->liveStream.get();
      live && !state->disposed && !live->isActive() && !live->isStarting() && !live->isStopped()) {
    AppLogger::info(
        QStringLiteral("[GrpcGatewayService] command() → LiveStream tot, starte neu..."),
        {.source = QStringLiteral("GrpcGatewayServcie/command"), .sourceType = LogSourceType::system});
    // The lambda captures nothing and takes the stream as a parameter, so the coroutine frame
    // keeps the pointer after the temporary lambda is gone. The command goes on without awaiting
    // the restart.
    [](GatewayLiveStream* l) -> QCoro::Task<void> {
      try {
        co_await l->start(false);
      } catch (...) {
        // A failed restart is reported by the live stream itself.
      }
    }(live);
  }
  auto data = state->data;
  const GrpcCallOptions options = co_await data->buildDataOptions(tenantId);
  const DataService service = data->clientForAction(command.action());
  // Unlike query, there is no in-line slot: each attempt, the first included, goes out through
  // callCommand.
  const auto call = [state, data, service, &command](const GrpcCallOptions& o) {
    if (state->disposed)
      return UiCompletion<communicator::ProtoCommand>::Awaiter{cancelledCall<communicator::ProtoCommand>()};
    return UiCompletion<communicator::ProtoCommand>::Awaiter{data->callCommand(service, command, o)};
  };
  std::optional<communicator::ProtoCommand> answer;
  try {
    auto attempt =
        GrpcRetryHandler::execute<communicator::ProtoCommand>(data->authRepository(), call, options, false);
    answer = co_await std::move(attempt);
  } catch (const GrpcStatusError& e) {
    state->failed(e, tenantId);
    throw;
  }
  state->answered();
  communicator::ProtoCommand response = std::move(*answer);
  if (response.has_error() && response.error().code() != communicator::ERROR_NONE) {
    AppLogger::logProtoErrorFromCommand(response.error(), command);
  }
  co_return response;
}

QCoro::Task<void> GrpcGatewayService::startLiveStream(bool isAppColdStart) {
  auto state = state_;
  // Does nothing after dispose or when no stream is plugged in.
  if (state->disposed || !state->liveStream) co_return;
  co_await state->liveStream->start(isAppColdStart);
}

// Only checks that a stream is plugged in; without one, the command is logged and dropped.
void GrpcGatewayService::send(const communicator::ProtoCommand& command) {
  if (state_->liveStream) {
    state_->liveStream->send(command);
    return;
  }
  AppLogger::info(QStringLiteral("[GrpcGatewayService] Drop message: controller closed"),
                  {.source = QStringLiteral("GrpcGatewayServcie/send"), .sourceType = LogSourceType::system});
}

void GrpcGatewayService::dispose() {
  if (state_->disposed) return;
  // The flag is set before the calls are cancelled, so coroutines that resume from cancelCalls
  // already see the gateway as disposed.
  state_->disposed = true;
  if (state_->liveStream) state_->liveStream->dispose();
  // What the scope still waits for ends now, so its coroutines resume and find the scope gone.
  if (state_->data) state_->data->cancelCalls();
}

}  // namespace velmora
