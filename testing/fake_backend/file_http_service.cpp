#include "testing/fake_backend/file_http_service.h"

#include <httplib.h>

#include "testing/fake_backend/backend_core.h"

namespace velmora::fake {
namespace {

const std::string kPattern = std::string(FileStore::kPathPrefix) + "([0-9a-f]+)";

void notFound(httplib::Response& response) {
  response.status = 404;
  response.set_content("{\"message\":\"Unbekanntes oder abgelaufenes Ticket.\"}", "application/json");
}

}  // namespace

FileHttpService::FileHttpService(BackendCore& core) : core_(core), endpoint_(core) {
  endpoint_.get(kPattern, [this](const httplib::Request& request, httplib::Response& response) {
    const auto ticket = core_.files.ticketForPath(request.path);
    const auto content = ticket && ticket->kind == FileStore::TicketKind::Download
                             ? core_.files.content(ticket->fileId)
                             : std::nullopt;
    if (!content) return notFound(response);
    response.status = 200;
    response.set_content(content->toStdString(), "application/octet-stream");
  });
  endpoint_.putBody(kPattern, [this](const httplib::Request& request, const QByteArray& body,
                                     httplib::Response& response) {
    const auto ticket = core_.files.ticketForPath(request.path);
    if (!ticket || ticket->kind != FileStore::TicketKind::Upload) return notFound(response);
    core_.files.setContent(ticket->fileId, body);
    if (ticket->onStored) ticket->onStored();
    response.status = 200;
    // With the charset named, the HTTP library leaves the answer as it is: a bare "application/json"
    // it compresses for a client that accepts brotli, whose encoder costs more for these few bytes
    // than sending them (about half a millisecond and megabytes of fresh memory per upload).
    response.set_content("{\"fileId\":\"" + std::to_string(ticket->fileId) + "\"}",
                         "application/json; charset=utf-8");
  });
}

}  // namespace velmora::fake
