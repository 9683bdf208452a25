/*
 * Holds the one table of backend areas, built on first use as a function-local static, and
 * registers each area's handlers from it in table order. Registration overwrites per action
 * number, so if two areas registered the same action, the later row would win.
 */
#include "testing/fake_backend/backend_areas.h"

#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/key_management_actions.h"
#include "testing/fake_backend/member_actions.h"
#include "testing/fake_backend/search_actions.h"

namespace velmora::fake {

const std::vector<BackendArea>& backendAreas() {
  // The worktime_year row registers no handlers and only supplies its fixture file.
  static const std::vector<BackendArea> areas = {
      {QStringLiteral("core"), registerCoreActions, QStringLiteral("core.json")},
      {QStringLiteral("members"), registerMemberActions, QStringLiteral("members.json")},
      {QStringLiteral("events"), registerEventActions, QStringLiteral("events.json")},
      {QStringLiteral("documents"), registerDocumentActions, QStringLiteral("documents.json")},
      {QStringLiteral("worktime"), registerWorktimeActions, QStringLiteral("worktime.json")},
      {QStringLiteral("worktime_timer"), registerWorktimeTimerActions, QStringLiteral("worktime_timer.json")},
      {QStringLiteral("worktime_year"), nullptr, QStringLiteral("worktime_year.json")},
      {QStringLiteral("search"), registerSearchActions, QStringLiteral("search.json")},
      {QStringLiteral("key_management"), registerKeyManagementActions, QStringLiteral("key_management.json")},
  };
  return areas;
}

void registerAllAreas(ActionRegistry& registry) {
  // Rows whose registration function is null are skipped.
  for (const BackendArea& area : backendAreas())
    if (area.registerActions) area.registerActions(registry);
}

}  // namespace velmora::fake
