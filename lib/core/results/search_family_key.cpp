#include "core/results/search_family_key.h"

#include <QHashFunctions>

namespace velmora {

std::size_t SearchFamilyKey::hash() const {
  // Every desktop key is equal to every other: they must share one hash.
  if (isDesktopLayout) return 0x5EA4C4u;
  return qHashMulti(0, location, isDesktopLayout);
}

}  // namespace velmora
