/*
 * Packs protobuf messages into Any with a type URL of kTypeUrlPrefix, a slash and the full message
 * name, and reads them back by comparing only the part after the last slash with the target's full
 * name, so any prefix is accepted. unpackInto throws InvalidProtocolMessageError on a wrong type
 * or unparsable bytes; tryUnpackInto gives false for the same cases.
 */
#include "wire/any_packing.h"

namespace velmora::proto {

std::string typeUrlFor(const google::protobuf::Descriptor& descriptor) {
  std::string url(kTypeUrlPrefix);
  url += '/';
  url += descriptor.full_name();
  return url;
}

std::string_view typeNameOf(const google::protobuf::Any& any) {
  const std::string_view url = any.type_url();
  const auto slash = url.rfind('/');
  // With no slash the whole URL counts as the name; "a/b/pkg.Msg" gives "pkg.Msg".
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

google::protobuf::Any pack(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  packInto(&any, message);
  return any;
}

void packInto(google::protobuf::Any* any, const google::protobuf::Message& message) {
  any->set_type_url(typeUrlFor(*message.GetDescriptor()));
  any->set_value(message.SerializeAsString());
}

bool holds(const google::protobuf::Any& any, const google::protobuf::Descriptor& descriptor) {
  return typeNameOf(any) == descriptor.full_name();
}

void unpackInto(const google::protobuf::Any& any, google::protobuf::Message* out) {
  const auto& expected = out->GetDescriptor()->full_name();
  const std::string actual(typeNameOf(any));
  if (actual != expected) {
    // An Any with no type URL yields an empty name, reported as "none".
    throw InvalidProtocolMessageError("The type of the Any message (" + (actual.empty() ? "none" : actual) +
                                          ") is not the same as the given message type (" + expected + ").",
                                      actual, expected);
  }
  if (!out->ParseFromString(any.value())) {
    throw InvalidProtocolMessageError("The Any message's value is not a valid " + expected + ".", actual,
                                      expected);
  }
}

bool tryUnpackInto(const google::protobuf::Any& any, google::protobuf::Message* out) {
  return holds(any, *out->GetDescriptor()) && out->ParseFromString(any.value());
}

}  // namespace velmora::proto
