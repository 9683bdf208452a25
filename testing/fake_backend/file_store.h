#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::fake {

// File contents of the file service, in memory, and the transfer tickets that open them.
// A ticket's endpoint is a path on the file service ("/api/files/" + an unguessable token);
// a download ticket allows GET of its file, an upload ticket one PUT that stores the file (and
// then runs the ticket's `onStored`, which makes the new version the document's). Thread-safe.
class FileStore {
 public:
  enum class TicketKind { Download, Upload };

  struct Ticket {
    TicketKind kind = TicketKind::Download;
    int tenantId = 0;
    qint64 fileId = 0;
    std::chrono::steady_clock::time_point expires;
    std::function<void()> onStored;
  };

  // The endpoint path of a new ticket for the file (valid for ten minutes).
  std::string issueTicket(TicketKind kind, int tenantId, qint64 fileId, std::function<void()> onStored = {});
  std::optional<Ticket> ticketForPath(const std::string& path) const;

  void setContent(qint64 fileId, QByteArray content);
  std::optional<QByteArray> content(qint64 fileId) const;

  static constexpr const char* kPathPrefix = "/api/files/";

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Ticket> tickets_;
  std::map<qint64, QByteArray> contents_;
};

}  // namespace velmora::fake
