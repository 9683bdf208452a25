/*
 * Picks a status dot colour by a match that ignores case and surrounding blanks; any other status,
 * empty included, gets the fallback colour.
 */
#include "modules/members/helpers/person_state_helper.h"

namespace velmora {

QColor PersonStateHelper::getColor(const QString& status) {
  const QString key = status.trimmed().toLower();
  if (key == QLatin1String("aktiv")) return QColor(76, 175, 80);
  if (key == QLatin1String("andere konfession")) return QColor(33, 150, 243);
  return QColor(244, 67, 54);
}

}  // namespace velmora
