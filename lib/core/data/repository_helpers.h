#pragma once
// What every repository does around a backend call: build the envelope, read a streamed answer
// into a RepoResult, unpack payloads, and turn an exception into a logged failure. Module
// repositories use these so that they all fail, log and read streams the same way.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/utils/repo_result.h"
#include "wire/any_packing.h"

namespace velmora::repo {

// An error item or answer that counts as a failure (its code is not ERROR_NONE).
inline bool isError(const communicator::ProtoError& error) { return error.code() != communicator::ERROR_NONE; }

// A query envelope for the action with the payload packed into its data.
template <typename Message>
communicator::ProtoQuery makeQuery(communicator::ProtoAction action, const Message& payload) {
  communicator::ProtoQuery query;
  query.set_action(action);
  proto::packInto(query.mutable_data(), payload);
  return query;
}

// A command envelope for the action and operation with the payload packed into its data.
template <typename Message>
communicator::ProtoCommand makeCommand(communicator::ProtoAction action, communicator::ProtoOperation operation,
                                       const Message& payload) {
  communicator::ProtoCommand command;
  command.set_action(action);
  command.set_operation(operation);
  proto::packInto(command.mutable_data(), payload);
  return command;
}

// {"tenantId": id}, the data every repository log carries.
QVariantMap tenantData(int64_t tenantId);

// "Starte <operation>" at info level, from `source` (the repository's name).
void logStart(const QString& source, const QString& operation, QVariantMap data);

// The failure at error level with the exception's text (client source type).
void logException(const QString& source, const QString& text, QVariantMap data, std::exception_ptr error);

// Reads a streamed answer into a list: each item's payload unpacked as Message and mapped. The
// first failing item ends the reading and becomes the result's failure; an item without data or
// with another payload throws (for guarded() to turn into a failure). A map that returns an
// optional leaves out the items it gives none for.
template <typename Model, typename Message, typename Map>
QCoro::Task<RepoResult<std::vector<Model>>> readList(GrpcGatewayService& gateway, communicator::ProtoQuery query,
                                                     int64_t tenantId, Map map) {
  std::vector<Model> out;
  auto stream = gateway.queryStream(std::move(query), tenantId);
  auto it = co_await stream.begin();
  while (it != stream.end()) {
    const communicator::ProtoQuery& item = *it;
    if (item.has_error() && isError(item.error())) co_return RepoResult<std::vector<Model>>::failure(item.error());
    if (!item.has_data()) throw std::runtime_error("Streamed item without data");
    auto mapped = map(proto::unpack<Message>(item.data()));
    if constexpr (std::is_same_v<decltype(mapped), std::optional<Model>>) {
      if (mapped) out.push_back(std::move(*mapped));
    } else {
      out.push_back(std::move(mapped));
    }
    co_await ++it;
  }
  co_return RepoResult<std::vector<Model>>::success(std::move(out));
}

// Where a guarded call logs its failure.
struct RepoCallLog {
  QString source;  // e.g. "CoreRepository"
  QString text;    // e.g. "queryStreamFields Exception"
  QVariantMap data;
};

// Whether the failure is the backend being unreachable (a transport error the retry policy treats
// as passing). Such failures are reported once, as a connection outage, and not by each caller.
bool isUnreachable(std::exception_ptr error);

// Whether the result failed because the backend could not be reached (not an error the backend
// answered with, even one with code SYSTEM_UNAVAILABLE).
template <typename T>
bool isUnreachable(const RepoResult<T>& result) {
  return result.isUnreachable();
}

// Runs the call; an exception it throws is logged as `log` says and becomes a failure with the
// user-facing text `failureMessage` (code SYSTEM_UNAVAILABLE when the backend could not be reached,
// else SYSTEM_INTERNAL_ERROR). Nothing is thrown.
template <typename T, typename Body>
QCoro::Task<RepoResult<T>> guarded(RepoCallLog log, QString failureMessage, Body body) {
  std::exception_ptr failure;
  try {
    co_return co_await body();
  } catch (...) {
    failure = std::current_exception();
  }
  logException(log.source, log.text, std::move(log.data), failure);
  if (isUnreachable(failure)) co_return RepoResult<T>::unreachable(failureMessage);
  co_return RepoResult<T>::failureMessage(failureMessage);
}

}  // namespace velmora::repo
