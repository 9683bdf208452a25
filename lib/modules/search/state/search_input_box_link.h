#pragma once

#include <memory>

#include "core/results/search_box_link.h"

namespace velmora {

// The link through which the modules' lists and the shell reach the global search input
// (inputSearchProvider) without knowing this module.
std::shared_ptr<const SearchBoxLink> searchInputBoxLink();

}  // namespace velmora
