#pragma once

namespace velmora {

// What the user chose when a working copy and the server version diverged.
enum class DocumentConflictChoice { cancel = 0, uploadLocal = 1, keepDraft = 2, useServer = 3 };

}  // namespace velmora
