#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace velmora::fake {

class ActionRegistry;

// One area of the fake backend (the profile core, members, events, documents, work time, key
// management, ...): its action handlers in a file of their own, and its part of the demo parish
// as a fixture file of its own. A new area adds its two files and one row to backendAreas();
// no shared switch or data file changes.
struct BackendArea {
  QString name;
  // Registers the area's query and command handlers.
  std::function<void(ActionRegistry&)> registerActions;
  // The area's demo records, a file in the fixture folder (empty: none). Its shape:
  //   {"sharedData": {"<collection>": [records]}, "tenantData": {"<tenant id>": {"<collection>": [...]}}}
  QString fixtureFile;
};

// Every area of the fake backend, in registration order.
const std::vector<BackendArea>& backendAreas();

// Registers the handlers of every area.
void registerAllAreas(ActionRegistry& registry);

}  // namespace velmora::fake
