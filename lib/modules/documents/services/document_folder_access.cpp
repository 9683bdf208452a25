/*
 * Builds the map of folders reachable from the roots. reachableDocumentFolders files each usable
 * folder either as a root to start from or under its parent's id, then walks breadth first from
 * the roots, entering each folder into a DocumentFolderMap, whose vector keeps the order of entry
 * and whose index maps an id to its slot.
 */
#include "modules/documents/services/document_folder_access.h"

#include <deque>

namespace velmora {

bool DocumentFolderMap::insert(DocumentFolder folder) {
  if (contains(folder.id)) return false;
  // The index stores the slot the folder is about to take, so find() returns &folders_[slot]; a
  // pointer from find() can move when a later insert grows the vector.
  index_.emplace(folder.id, folders_.size());
  folders_.push_back(std::move(folder));
  return true;
}

std::vector<int64_t> DocumentFolderMap::ids() const {
  std::vector<int64_t> out;
  out.reserve(folders_.size());
  for (const auto& folder : folders_) out.push_back(folder.id);
  return out;
}

DocumentFolderMap reachableDocumentFolders(const std::vector<DocumentFolder>& folders) {
  std::deque<const DocumentFolder*> queue;
  std::unordered_map<int64_t, std::vector<const DocumentFolder*>> children;
  for (const auto& folder : folders) {
    if (folder.id <= 0 || folder.deleted || folder.right < 0) continue;
    if (folder.isRoot()) {
      queue.push_back(&folder);
    } else {
      children[*folder.parentId].push_back(&folder);
    }
  }
  DocumentFolderMap reached;
  while (!queue.empty()) {
    const DocumentFolder* folder = queue.front();
    queue.pop_front();
    if (!reached.insert(*folder)) continue;  // each id is entered once, so every walk ends
    const auto it = children.find(folder->id);
    if (it == children.end()) continue;
    for (const DocumentFolder* child : it->second)
      if (child->tenantId == folder->tenantId) queue.push_back(child);
  }
  return reached;
}

}  // namespace velmora
