#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "modules/documents/models/document_folder.h"

namespace velmora {

// Folders by id, in the order they were entered.
class DocumentFolderMap {
 public:
  bool contains(int64_t id) const { return index_.count(id) != 0; }
  // The folder with the id, or null.
  const DocumentFolder* find(int64_t id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &folders_[it->second];
  }
  // Adds the folder unless its id is there already; whether it was added.
  bool insert(DocumentFolder folder);
  const std::vector<DocumentFolder>& folders() const { return folders_; }
  std::vector<int64_t> ids() const;
  std::size_t size() const { return folders_.size(); }
  bool empty() const { return folders_.empty(); }

 private:
  std::vector<DocumentFolder> folders_;
  std::unordered_map<int64_t, std::size_t> index_;
};

// The folders the user can reach: walking down from the root folders (parent none or 0) through
// children of the same tenant, skipping folders with an id of 0 or less, deleted folders and
// folders with a negative right. A folder whose parent is missing, skipped or of another tenant
// is not reachable, nor is anything below it; parent links that form a cycle are never reached
// from a root and end no walk. In the order folders were reached.
DocumentFolderMap reachableDocumentFolders(const std::vector<DocumentFolder>& folders);

}  // namespace velmora
