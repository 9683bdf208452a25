#pragma once

#include <optional>
#include <vector>

#include "core/utils/active_data_view_mode.h"
#include "core/utils/shared_list.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"

namespace velmora {

// The key sets and distributions of a tenant with what the drawer and the form show. The two
// lists are shared by every copy of the state (a key set may have a hundred thousand
// distributions): a change of the selection copies neither.
struct KeyManagementDrawerState {
  SharedList<KeyModel> keys;
  SharedList<KeyDistribution> distributions;
  std::optional<KeyModel> selectedKey;
  std::optional<KeyDistribution> selectedDistribution;  // also the draft of a new one
  ActiveDataViewMode activeDataViewMode = ActiveDataViewMode::activeOnly;
  bool isDraftNewDistribution = false;
  bool operator==(const KeyManagementDrawerState&) const = default;
};

}  // namespace velmora
