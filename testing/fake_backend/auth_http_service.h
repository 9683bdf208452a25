#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "testing/fake_backend/http_endpoint.h"

namespace velmora::fake {

class BackendCore;

// The authentication service: login with an MD5 password digest, the confirmation step (or
// its bypass for the reviewer account), token refresh, and the two permission catalogues.
class AuthHttpService {
 public:
  explicit AuthHttpService(BackendCore& core);

  int start(int port) { return endpoint_.start(port); }
  void stop() { endpoint_.stop(); }
  int port() const { return endpoint_.port(); }

  // Installation ids handed out at confirmation, in order.
  std::vector<QString> issuedInstallationIds() const;

 private:
  void login(const httplib::Request& request, httplib::Response& response);
  void confirm(const httplib::Request& request, httplib::Response& response, bool bypass);
  void refresh(const httplib::Request& request, httplib::Response& response);
  void actionCatalogue(const httplib::Request& request, httplib::Response& response);
  void fieldCatalogue(const httplib::Request& request, httplib::Response& response);
  bool bearerOk(const httplib::Request& request, httplib::Response& response);

  BackendCore& core_;
  HttpEndpoint endpoint_;
  mutable std::mutex mutex_;
  // Users whose password was accepted and whose confirmation is awaited, with the deadline.
  std::map<qint64, std::chrono::steady_clock::time_point> pending_;
  std::vector<QString> installationIds_;
};

}  // namespace velmora::fake
