#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <grpcpp/support/status_code_enum.h>

namespace velmora {

// Metadata and deadline of one gRPC call, free of gRPC types so that headers stay light.
// The timeout is applied when the call is sent, so a repeated call gets a fresh deadline.
struct GrpcCallOptions {
  std::vector<std::pair<std::string, std::string>> metadata;
  std::optional<std::chrono::milliseconds> timeout;

  // Replaces the value of `key`, or appends it when absent.
  void setMetadata(const std::string& key, const std::string& value) {
    for (auto& [k, v] : metadata) {
      if (k == key) {
        v = value;
        return;
      }
    }
    metadata.emplace_back(key, value);
  }

  std::optional<std::string> metadataValue(const std::string& key) const {
    for (const auto& [k, v] : metadata) {
      if (k == key) return v;
    }
    return std::nullopt;
  }
};

// A failed gRPC call: the status code (a grpc::StatusCode) and message as the library reported them.
class GrpcStatusError : public std::runtime_error {
 public:
  GrpcStatusError(int code, std::string message)
      : std::runtime_error("gRPC Error (code: " + std::to_string(code) + ", message: " + message + ")"),
        code_(code),
        message_(std::move(message)) {}

  int code() const { return code_; }
  const std::string& statusMessage() const { return message_; }

 private:
  int code_;
  std::string message_;
};

}  // namespace velmora
