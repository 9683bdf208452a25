/*
 * Keeps file contents and transfer tickets in two maps guarded by one mutex: issueTicket stores a
 * ticket under a random path, ticketForPath resolves that path again, and setContent and content
 * write and read bytes by file id.
 */
#include "testing/fake_backend/file_store.h"

#include <QRandomGenerator>

namespace velmora::fake {

std::string FileStore::issueTicket(TicketKind kind, int tenantId, qint64 fileId,
                                   std::function<void()> onStored) {
  QByteArray token;
  // The token is two random 64-bit values in hex; QByteArray::number drops leading zeros, so its
  // length can vary.
  for (int i = 0; i < 2; ++i) token += QByteArray::number(QRandomGenerator::system()->generate64(), 16);
  const std::string path = kPathPrefix + token.toStdString();
  std::lock_guard lock(mutex_);
  tickets_[path] = {kind, tenantId, fileId, std::chrono::steady_clock::now() + std::chrono::minutes(10),
                    std::move(onStored)};
  return path;
}

std::optional<FileStore::Ticket> FileStore::ticketForPath(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = tickets_.find(path);
  // Expired tickets are never erased here; they only read as absent. One expiring exactly now
  // still counts.
  if (it == tickets_.end() || it->second.expires < std::chrono::steady_clock::now()) return std::nullopt;
  return it->second;
}

void FileStore::setContent(qint64 fileId, QByteArray content) {
  std::lock_guard lock(mutex_);
  contents_[fileId] = std::move(content);
}

std::optional<QByteArray> FileStore::content(qint64 fileId) const {
  std::lock_guard lock(mutex_);
  const auto it = contents_.find(fileId);
  if (it == contents_.end()) return std::nullopt;
  return it->second;
}

}  // namespace velmora::fake
