#pragma once

#include "core/shell/module_descriptor.h"

namespace velmora {

// The events module: its widget-free core, the location drawer with its command bar, the calendar
// page at "/events" with its command bar, and the start that ends with the drawer's first
// selection.
ModuleDescriptor eventsModule();

}  // namespace velmora
