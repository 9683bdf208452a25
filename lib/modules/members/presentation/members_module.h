#pragma once

#include "core/shell/module_descriptor.h"

namespace velmora {

// The members module: its widget-free core, the members tab with its routes, drawer, command bars
// and member list, and the reload of a failed group tree when the tab is selected again.
ModuleDescriptor membersModule();

}  // namespace velmora
