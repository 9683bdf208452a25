#pragma once

#include <QString>

namespace velmora {

// The kind of tree node whose content a module's result list shows. The numbers are fixed (1 is
// not used).
enum class ResultNodeType { none = 0, folder = 2, groupHeader = 3, groupFolder = 4, groupFolderRoot = 5 };

// "ResultNodeType.folder", for text forms and logs.
QString resultNodeTypeName(ResultNodeType type);

}  // namespace velmora
