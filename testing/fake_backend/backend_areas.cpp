#include "testing/fake_backend/backend_areas.h"

#include "testing/fake_backend/action_registry.h"

namespace velmora::fake {

const std::vector<BackendArea>& backendAreas() {
  static const std::vector<BackendArea> areas = {
      {QStringLiteral("core"), registerCoreActions, QStringLiteral("core.json")},
      {QStringLiteral("events"), registerEventActions, QStringLiteral("events.json")},
  };
  return areas;
}

void registerAllAreas(ActionRegistry& registry) {
  for (const BackendArea& area : backendAreas())
    if (area.registerActions) area.registerActions(registry);
}

}  // namespace velmora::fake
