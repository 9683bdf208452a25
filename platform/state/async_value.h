#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmora::platform {

// Text of a captured exception, for messages and logs ("unknown error" for non-std exceptions).
QString describeException(const std::exception_ptr& error);

// The state of an asynchronous value: loading, data or error.
//
// Loading and error keep the previous value, so code that acts on the current data keeps
// working while a reload runs or after it failed: `valueOrNull()` gives it, `isRefreshing()`
// tells a reload with a value apart from a first load.
template <class T>
class AsyncValue {
 public:
  enum class Kind { loading, data, error };

  AsyncValue() = default;  // loading, no value

  static AsyncValue loading() { return AsyncValue(); }
  static AsyncValue data(T value) {
    AsyncValue v;
    v.kind_ = Kind::data;
    v.value_ = std::move(value);
    return v;
  }
  static AsyncValue error(std::exception_ptr error) {
    AsyncValue v;
    v.kind_ = Kind::error;
    v.error_ = std::move(error);
    return v;
  }
  template <class E>
  static AsyncValue error(E exception) {
    return error(std::make_exception_ptr(std::move(exception)));
  }

  Kind kind() const { return kind_; }
  bool isLoading() const { return kind_ == Kind::loading; }
  bool hasError() const { return kind_ == Kind::error; }
  bool hasValue() const { return value_.has_value(); }
  // Loading again while a previous value is kept.
  bool isRefreshing() const { return kind_ == Kind::loading && value_.has_value(); }

  // The current or kept value, or null.
  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  // The value; rethrows the error when there is no value; throws std::logic_error while loading
  // without a value.
  const T& requireValue() const {
    if (value_) return *value_;
    if (error_) std::rethrow_exception(error_);
    throw std::logic_error("AsyncValue has no value yet");
  }
  const std::exception_ptr& error() const { return error_; }
  QString errorText() const { return error_ ? describeException(error_) : QString(); }

  // This state with the value of `previous` kept when this one is loading or an error and has
  // none of its own.
  AsyncValue withPrevious(const AsyncValue& previous) const {
    AsyncValue v = *this;
    if (kind_ != Kind::data && !v.value_ && previous.value_) v.value_ = previous.value_;
    return v;
  }

  // Dispatch on the kind. Loading with a kept value is `loading`, an error with one is `error`.
  template <class OnData, class OnError, class OnLoading>
  auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    switch (kind_) {
      case Kind::data:
        return onData(*value_);
      case Kind::error:
        return onError(error_);
      case Kind::loading:
        break;
    }
    return onLoading();
  }

  friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
    if (a.kind_ != b.kind_ || a.error_ != b.error_ || a.value_.has_value() != b.value_.has_value())
      return false;
    if (!a.value_) return true;
    if constexpr (std::equality_comparable<T>) {
      return *a.value_ == *b.value_;
    } else {
      return false;  // values without == always count as changed
    }
  }

 private:
  Kind kind_ = Kind::loading;
  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace velmora::platform
