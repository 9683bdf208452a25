/*
 * Gives the fake's own tests direct gRPC access: an unencrypted channel to a target, a fresh call
 * context carrying the client's headers and a ten-second deadline, a query stamped with an action
 * and an optional tenant, and a reader that drains a QueryStream. A context is built per call and
 * handed to the stub together with the request.
 */
#pragma once

#include <grpcpp/grpcpp.h>

#include <QByteArray>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "clientlog.grpc.pb.h"
#include "communicator.grpc.pb.h"

// Direct gRPC access to the fake for its own tests: a channel and call contexts carrying the
// metadata the client sends.
namespace velmora::test {

inline std::shared_ptr<grpc::Channel> fakeChannel(const std::string& target) {
  return grpc::CreateChannel(target, grpc::InsecureChannelCredentials());
}

inline std::unique_ptr<grpc::ClientContext> dataContext(
    const QByteArray& token, int tenantId, const std::string& correlationId = "1700000000000001") {
  auto context = std::make_unique<grpc::ClientContext>();
  // An empty token sends no authorization header at all, so a call can go out as an anonymous
  // client.
  if (!token.isEmpty()) context->AddMetadata("authorization", "Bearer " + token.toStdString());
  context->AddMetadata("tenant-id", std::to_string(tenantId));
  context->AddMetadata("correlation-id", correlationId);
  context->AddMetadata("x-release-id", "102");
  context->AddMetadata("x-track", "dev");
  context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  return context;
}

inline communicator::ProtoQuery queryFor(int action, int tenantId = 0) {
  communicator::ProtoQuery query;
  query.set_action(static_cast<communicator::ProtoAction>(action));
  // Tenant 0 leaves meta unset, so the query carries no tenant of its own.
  if (tenantId != 0) query.mutable_meta()->set_tenantid(tenantId);
  return query;
}

template <typename Stub>
std::vector<communicator::ProtoQuery> readStream(Stub& stub, grpc::ClientContext* context,
                                                 const communicator::ProtoQuery& request,
                                                 grpc::Status* status) {
  std::vector<communicator::ProtoQuery> items;
  auto reader = stub.QueryStream(context, request);
  // Read returns false once the stream ends or fails, and only Finish tells which, so the status
  // is written after the loop.
  communicator::ProtoQuery item;
  while (reader->Read(&item)) items.push_back(item);
  *status = reader->Finish();
  return items;
}

}  // namespace velmora::test
