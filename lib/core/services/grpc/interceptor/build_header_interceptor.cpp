/*
 * Stamps the release id and the track onto each outgoing call's initial metadata; the factory
 * makes a new interceptor for each call, carrying its own track.
 */
#include "core/services/grpc/interceptor/build_header_interceptor.h"

namespace velmora {

void BuildHeaderInterceptor::Intercept(grpc::experimental::InterceptorBatchMethods* methods) {
  if (methods->QueryInterceptionHookPoint(
          grpc::experimental::InterceptionHookPoints::PRE_SEND_INITIAL_METADATA)) {
    auto* metadata = methods->GetSendInitialMetadata();
    // Erasing first leaves one value per key, even when either header has already been set.
    metadata->erase("x-release-id");
    metadata->erase("x-track");
    metadata->emplace("x-release-id", kReleaseId);
    metadata->emplace("x-track", track_);
  }
  methods->Proceed();
}

grpc::experimental::Interceptor* BuildHeaderInterceptorFactory::CreateClientInterceptor(
    grpc::experimental::ClientRpcInfo*) {
  return new BuildHeaderInterceptor(track_);
}

}  // namespace velmora
