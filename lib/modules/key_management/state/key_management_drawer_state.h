#pragma once

#include <optional>
#include <vector>

#include "core/utils/active_data_view_mode.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"

namespace velmora {

// The key sets and distributions of a tenant with what the drawer and the form show.
struct KeyManagementDrawerState {
  std::vector<KeyModel> keys;
  std::vector<KeyDistribution> distributions;
  std::optional<KeyModel> selectedKey;
  std::optional<KeyDistribution> selectedDistribution;  // also the draft of a new one
  ActiveDataViewMode activeDataViewMode = ActiveDataViewMode::activeOnly;
  bool isDraftNewDistribution = false;
  bool operator==(const KeyManagementDrawerState&) const = default;
};

}  // namespace velmora
