#pragma once

#include <QString>
#include <memory>

#include "testing/fake_backend/http_endpoint.h"

namespace velmora::fake {

class BackendCore;

// The web pages the appointments' detail links lead to, served over HTTPS on 127.0.0.1 so that a
// client shows them without the internet. The links keep their hosts (below example.org); an
// embedded web engine reaches this service when it runs with engineFlags(): the links' hosts
// resolve to this port, and the service's certificate, made for this run with a key of its own,
// is accepted by its key alone.
//
// GET of a link's path answers the page of the appointment whose link that is (its name, time and
// description on the page's ground, below a band in the appointment's colour, or the record's
// "detailPageHtml" as it is where it has one); any other path is not found.
class DetailPageService {
 public:
  // The pages' ground (0xRRGGBB), a colour the client itself never paints.
  static constexpr unsigned kGround = 0x2E0854;

  explicit DetailPageService(BackendCore& core);
  ~DetailPageService();
  DetailPageService(const DetailPageService&) = delete;
  DetailPageService& operator=(const DetailPageService&) = delete;

  int start(int port);
  void stop() { endpoint_->stop(); }
  int port() const { return endpoint_->port(); }

  // The base64 SHA-256 of the certificate key's SubjectPublicKeyInfo.
  QString keyPin() const { return keyPin_; }
  // Chromium switches (as QTWEBENGINE_CHROMIUM_FLAGS takes them) under which a web engine loads
  // the detail links from this service; empty before start().
  QString engineFlags() const;

 private:
  BackendCore& core_;
  QString keyPin_;
  std::unique_ptr<HttpEndpoint> endpoint_;
};

}  // namespace velmora::fake
