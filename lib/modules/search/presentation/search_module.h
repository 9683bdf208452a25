#pragma once

#include "core/shell/module_descriptor.h"

namespace velmora {

// The global search as a module: the search box of the title bar and the full result page at
// "/fullsearch" in the router's search branch (`branchIndex`). It has no tab.
ModuleDescriptor searchModule(int branchIndex);

}  // namespace velmora
