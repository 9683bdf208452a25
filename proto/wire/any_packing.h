#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

namespace velmora::proto {

// Prefix of every type URL we write; the full message name follows after a "/".
inline constexpr std::string_view kTypeUrlPrefix = "type.googleapis.com";

// An Any that does not hold the expected message, or whose bytes do not parse as it.
class InvalidProtocolMessageError : public std::runtime_error {
 public:
  InvalidProtocolMessageError(const std::string& message, std::string actualType, std::string expectedType)
      : std::runtime_error(message),
        actualType_(std::move(actualType)),
        expectedType_(std::move(expectedType)) {}
  // Full message name found in the Any (empty when it carries none).
  const std::string& actualType() const { return actualType_; }
  const std::string& expectedType() const { return expectedType_; }

 private:
  std::string actualType_;
  std::string expectedType_;
};

// "type.googleapis.com/<package>.<Message>".
std::string typeUrlFor(const google::protobuf::Descriptor& descriptor);

// Full message name of the payload: the part of the type URL after the last "/".
std::string_view typeNameOf(const google::protobuf::Any& any);

// Packs a message with the standard type URL.
google::protobuf::Any pack(const google::protobuf::Message& message);
void packInto(google::protobuf::Any* any, const google::protobuf::Message& message);

bool holds(const google::protobuf::Any& any, const google::protobuf::Descriptor& descriptor);
template <typename T>
bool holds(const google::protobuf::Any& any) {
  return holds(any, *T::descriptor());
}

// Replaces *out with the payload. Throws InvalidProtocolMessageError when the Any holds
// another message type (or none) or its bytes do not parse.
void unpackInto(const google::protobuf::Any& any, google::protobuf::Message* out);

template <typename T>
T unpack(const google::protobuf::Any& any) {
  T message;
  unpackInto(any, &message);
  return message;
}

// As unpackInto, but false instead of an error (*out is then unspecified).
bool tryUnpackInto(const google::protobuf::Any& any, google::protobuf::Message* out);

// As unpack, but absent instead of an error.
template <typename T>
std::optional<T> tryUnpack(const google::protobuf::Any& any) {
  if (!holds<T>(any)) return std::nullopt;
  T message;
  if (!message.ParseFromString(any.value())) return std::nullopt;
  return message;
}

}  // namespace velmora::proto
