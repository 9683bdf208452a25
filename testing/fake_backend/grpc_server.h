#pragma once

#include <memory>
#include <string>

#include "communicator.pb.h"

namespace velmora::fake {

class BackendCore;

// The gRPC side of the fake on 127.0.0.1 (plain HTTP/2): the five data services, the live
// stream and the client-log service, each call checked for a valid bearer token.
class GrpcServer {
 public:
  explicit GrpcServer(BackendCore& core);
  ~GrpcServer();
  GrpcServer(const GrpcServer&) = delete;
  GrpcServer& operator=(const GrpcServer&) = delete;

  // Port 0: an ephemeral port. Returns the bound port; throws when binding fails.
  int start(int port);
  // Ends open live streams, then shuts the server down (in-flight calls cancelled after 1 s).
  void stop();

  int openLiveStreams() const;
  int pushLive(const communicator::ProtoCommand& command);
  void endLiveStreams(int grpcStatus, const std::string& message);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::fake
