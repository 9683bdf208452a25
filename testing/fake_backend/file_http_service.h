#pragma once

#include "testing/fake_backend/http_endpoint.h"

namespace velmora::fake {

class BackendCore;

// The file service reached through transfer tickets: GET reads the ticket's file, PUT stores
// the whole body as its content and answers {"fileId": "<id>"}.
class FileHttpService {
 public:
  explicit FileHttpService(BackendCore& core);

  int start(int port) { return endpoint_.start(port); }
  void stop() { endpoint_.stop(); }
  int port() const { return endpoint_.port(); }

 private:
  BackendCore& core_;
  HttpEndpoint endpoint_;
};

}  // namespace velmora::fake
