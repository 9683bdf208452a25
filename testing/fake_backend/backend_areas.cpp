#include "testing/fake_backend/backend_areas.h"

#include "testing/fake_backend/action_registry.h"

namespace velmora::fake {

// The live timer of the work-time module (worktime_timer_actions.cpp).
void registerWorktimeTimerActions(ActionRegistry& registry);

const std::vector<BackendArea>& backendAreas() {
  static const std::vector<BackendArea> areas = {
      {QStringLiteral("core"), registerCoreActions, QStringLiteral("core.json")},
      {QStringLiteral("worktime"), registerWorktimeActions, QStringLiteral("worktime.json")},
      {QStringLiteral("worktime_timer"), registerWorktimeTimerActions, QStringLiteral("worktime_timer.json")},
  };
  return areas;
}

void registerAllAreas(ActionRegistry& registry) {
  for (const BackendArea& area : backendAreas())
    if (area.registerActions) area.registerActions(registry);
}

}  // namespace velmora::fake
