/*
 * Turns a SearchCategory into its lowercase enumerator name, falling back to "all" for any value
 * outside the four enumerators.
 */
#include "core/results/search_category.h"

namespace velmora {

QString searchCategoryName(SearchCategory category) {
  switch (category) {
    case SearchCategory::all:
      return QStringLiteral("all");
    case SearchCategory::persons:
      return QStringLiteral("persons");
    case SearchCategory::events:
      return QStringLiteral("events");
    case SearchCategory::documents:
      return QStringLiteral("documents");
  }
  // Reached only by a value cast from a number other than 0 to 3.
  return QStringLiteral("all");
}

}  // namespace velmora
