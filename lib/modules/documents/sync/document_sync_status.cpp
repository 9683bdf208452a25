/*
 * Builds a tenant's sync overview in three steps. build finds the working copies on disk beside
 * the window's thread, asks the repository for all matching documents in one query by id, then
 * derives each item's state against its server version beside the window's thread again, and
 * fromItems tallies the states into counts. badgeCount and sortForOverview work on the result
 * afterwards, and syncStatusPriority gives the rank the sort uses. If the server query fails, the
 * states found on disk are kept and only counted.
 */
#include "modules/documents/sync/document_sync_status.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QVariantList>
#include <algorithm>
#include <unordered_map>

#include "core/logging/app_logger.h"
#include "core/utils/beside_window.h"
#include "modules/documents/data/document_repository.h"

namespace velmora {

namespace {

// Lower ranks sort first. synced gets 99 so it lands after every state that needs attention, and
// the trailing return gives a value outside the four listed states the same rank.
int syncStatusPriority(DocumentSyncState state) {
  switch (state) {
    case DocumentSyncState::conflict:
      return 0;
    case DocumentSyncState::serverNewer:
      return 1;
    case DocumentSyncState::localNewer:
      return 2;
    case DocumentSyncState::synced:
      return 99;
  }
  return 99;
}

}  // namespace

// The items are taken by value and moved into the status after counting, so callers pass an rvalue
// to avoid a copy. Synced items add to no count. For example, the states conflict, synced,
// localNewer and localNewer give counts of 1, 0 and 2.
DocumentSyncStatus DocumentSyncStatusBuilder::fromItems(std::vector<DocumentSyncItem> items) {
  DocumentSyncStatus status;
  for (const auto& item : items) {
    if (item.state == DocumentSyncState::conflict) ++status.conflictCount;
    if (item.state == DocumentSyncState::serverNewer) ++status.serverNewerCount;
    if (item.state == DocumentSyncState::localNewer) ++status.localNewerCount;
  }
  status.items = std::move(items);
  return status;
}

// The badge is the sum of the three counts, so counts 1, 0 and 2 give 3. A status with only synced
// items, or with none, gives no value rather than zero.
std::optional<int> DocumentSyncStatusBuilder::badgeCount(const DocumentSyncStatus& status) {
  const int sum = status.conflictCount + status.serverNewerCount + status.localNewerCount;
  if (sum > 0) return sum;
  return std::nullopt;
}

// Each file's modification time is read once before sorting rather than inside the comparator,
// which would touch the disk on every comparison. The items are moved into the pairs and moved
// back afterwards.
void DocumentSyncStatusBuilder::sortForOverview(std::vector<DocumentSyncItem>& items) {
  std::vector<std::pair<DocumentSyncItem, QDateTime>> keyed;
  keyed.reserve(items.size());
  for (auto& item : items) {
    const QDateTime modified = QFileInfo(item.localFile).lastModified();
    keyed.emplace_back(std::move(item), modified);
  }
  // Within one priority, items with a readable time come before those whose file is missing or
  // unreadable, then newer times first. Two invalid times compare equal, so stable_sort keeps
  // their input order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const int pa = syncStatusPriority(a.first.state);
    const int pb = syncStatusPriority(b.first.state);
    if (pa != pb) return pa < pb;
    if (a.second.isValid() != b.second.isValid()) return a.second.isValid();
    return a.second.isValid() && a.second > b.second;
  });
  items.clear();
  for (auto& [item, modified] : keyed) items.push_back(std::move(item));
}

QCoro::Task<DocumentSyncStatus> DocumentSyncStatusBuilder::build(std::shared_ptr<LocalDocumentManager> manager,
                                                                 std::shared_ptr<DocumentRepository> repository,
                                                                 int64_t tenantId) {
  // The copies are read and hashed beside the window's thread (they may be large).
  auto finding = [manager, tenantId] { return manager->findLocalSyncItems(tenantId); };
  QFuture<std::vector<DocumentSyncItem>> found = besideWindow(std::move(finding));
  std::vector<DocumentSyncItem> items = co_await found;
  // Finding no copies returns a default status without asking the server.
  if (items.empty()) co_return DocumentSyncStatus{};

  std::vector<int64_t> ids;
  ids.reserve(items.size());
  for (const auto& item : items) ids.push_back(item.documentId);
  // One query for all ids instead of one request per document.
  const auto documents = co_await repository->queryDocumentsByIds(tenantId, ids);
  if (documents.isFailure()) {
    QVariantList idList;
    for (int64_t id : ids) idList.push_back(QVariant::fromValue<qint64>(id));
    AppLogger::error(QStringLiteral("queryDocumentsByIds failed"),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(tenantId)},
                               {QStringLiteral("documentIds"), idList},
                               {QStringLiteral("message"), documents.message().value_or(QString())}},
                      .source = QStringLiteral("documentSyncStatus")});
    // On failure the items keep the states the disk scan gave them, so the overview still lists
    // the copies.
    co_return fromItems(std::move(items));
  }

  std::unordered_map<int64_t, DocumentModel> byId;
  // A success without data leaves the map empty, so every item keeps its scanned state.
  if (documents.data()) {
    for (const auto& document : *documents.data()) byId.emplace(document.id, document);
  }
  // The map and the items are moved into the closure, so the comparison beside the window's thread
  // shares no state with this coroutine; mutable lets it rewrite the items in place.
  auto comparing = [manager, byId = std::move(byId), items = std::move(items)]() mutable {
    for (auto& item : items) {
      const auto known = byId.find(item.documentId);
      // A document the server did not return keeps its scanned state and gets no document
      // attached.
      if (known == byId.end()) continue;
      DocumentModel document = known->second;
      // The copy lives in the folder of the tenant it was found under.
      document.documentTenantId = item.tenantId;
      const DocumentSyncInfo info =
          manager->getSyncInfo(document, LocalDocumentManager::serverChangedAt(document));
      // The document is attached in every case, but getSyncInfo's state replaces the scanned one
      // only when it reports a local copy.
      item = item.withDocument(document).withState(info.hasLocalCopy ? info.state : item.state);
    }
    return items;
  };
  QFuture<std::vector<DocumentSyncItem>> compared = besideWindow(std::move(comparing));
  std::vector<DocumentSyncItem> current = co_await compared;
  co_return fromItems(std::move(current));
}

}  // namespace velmora
