/*
 * Gives readable text forms of a hit and of a node type, for logs and debugging.
 */
#include "core/results/result_model.h"

#include "core/results/result_node_type.h"

namespace velmora {

QString ResultModel::toString() const {
  return QStringLiteral("ResultModel(id: ") + id + QStringLiteral(", title: ") + title + QLatin1Char(')');
}

// Each listed enumerator gets its own name. A value outside them, such as a number cast to the
// enum, falls through to the "none" name below.
QString resultNodeTypeName(ResultNodeType type) {
  switch (type) {
    case ResultNodeType::none:
      return QStringLiteral("ResultNodeType.none");
    case ResultNodeType::folder:
      return QStringLiteral("ResultNodeType.folder");
    case ResultNodeType::groupHeader:
      return QStringLiteral("ResultNodeType.groupHeader");
    case ResultNodeType::groupFolder:
      return QStringLiteral("ResultNodeType.groupFolder");
    case ResultNodeType::groupFolderRoot:
      return QStringLiteral("ResultNodeType.groupFolderRoot");
  }
  return QStringLiteral("ResultNodeType.none");
}

}  // namespace velmora
