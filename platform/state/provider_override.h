#pragma once

#include "platform/state/detail/core.h"

#include <utility>

namespace velmora::platform {

// Replaces how a provider (or every member of a family) is built in one container. Made by the
// providers' `overrideWith...` functions and given to the ProviderContainer.
class ProviderOverride {
 public:
  ProviderOverride(const detail::ProviderDef* def, detail::BehaviorFactory factory)
      : def(def), factory(std::move(factory)) {}

  const detail::ProviderDef* def;
  detail::BehaviorFactory factory;
};

}  // namespace velmora::platform
