/*
 * Declares an interceptor that adds the build headers, and the factory that makes it. Both keep
 * the track by value for their whole life.
 */
#pragma once

#include <grpcpp/support/client_interceptor.h>

#include <string>

namespace velmora {

// Adds "x-release-id" "102" and "x-track" to every call, unary and streaming alike.
class BuildHeaderInterceptor : public grpc::experimental::Interceptor {
 public:
  explicit BuildHeaderInterceptor(std::string track) : track_(std::move(track)) {}
  void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override;

  static constexpr const char* kReleaseId = "102";

 private:
  std::string track_;
};

class BuildHeaderInterceptorFactory : public grpc::experimental::ClientInterceptorFactoryInterface {
 public:
  explicit BuildHeaderInterceptorFactory(std::string track) : track_(std::move(track)) {}
  // Each call gets a fresh interceptor holding a copy of the track; the call info is not
  // consulted.
  grpc::experimental::Interceptor* CreateClientInterceptor(grpc::experimental::ClientRpcInfo* info) override;

 private:
  std::string track_;
};

}  // namespace velmora
