#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "communicator.pb.h"

namespace velmora {

// Outcome of a repository call: the data, or the error the backend (or the client itself)
// reported. A success may carry no data; an error whose code is ERROR_NONE is no failure.
template <typename T>
class RepoResult {
 public:
  static RepoResult success(T data) { return RepoResult(std::optional<T>(std::move(data)), std::nullopt); }
  static RepoResult successEmpty() { return RepoResult(std::nullopt, std::nullopt); }
  static RepoResult failure(communicator::ProtoError error) {
    return RepoResult(std::nullopt, std::optional<communicator::ProtoError>(std::move(error)));
  }
  // A failure made on the client: code SYSTEM_INTERNAL_ERROR with the given text.
  static RepoResult failureMessage(const QString& text) {
    communicator::ProtoError error;
    error.set_code(communicator::SYSTEM_INTERNAL_ERROR);
    error.set_message(text.toStdString());
    return failure(std::move(error));
  }
  // A failure made on the client because the backend could not be reached at all (code
  // SYSTEM_UNAVAILABLE with the given text). Kept apart from an error the backend itself answered
  // with, whatever its code: only this one is part of a connection outage.
  static RepoResult unreachable(const QString& text) {
    communicator::ProtoError error;
    error.set_code(communicator::SYSTEM_UNAVAILABLE);
    error.set_message(text.toStdString());
    RepoResult result = failure(std::move(error));
    result.unreachable_ = true;
    return result;
  }

  const std::optional<T>& data() const { return data_; }
  const std::optional<communicator::ProtoError>& error() const { return error_; }

  bool isSuccess() const { return !error_.has_value() || error_->code() == communicator::ERROR_NONE; }
  bool isFailure() const { return !isSuccess(); }
  // Whether the call failed because the backend could not be reached (see `unreachable`).
  bool isUnreachable() const { return unreachable_; }

  // The error's message; absent without an error.
  std::optional<QString> message() const {
    if (!error_) return std::nullopt;
    return QString::fromStdString(error_->message());
  }

 private:
  RepoResult(std::optional<T> data, std::optional<communicator::ProtoError> error)
      : data_(std::move(data)), error_(std::move(error)) {}

  std::optional<T> data_;
  std::optional<communicator::ProtoError> error_;
  bool unreachable_ = false;
};

}  // namespace velmora
