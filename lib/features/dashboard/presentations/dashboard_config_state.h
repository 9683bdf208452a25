#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "features/dashboard/models/dashboard_card_config_model.h"

namespace velmora {

// The layout of a tenant's dashboard as the page edits it. `layoutLoaded` tells whether the cards
// rest on the layout the server holds: after a failed load they are only the defaults, and
// finishing the edit must not store those over the saved layout.
struct DashboardConfigState {
  std::vector<DashboardCardConfigModel> cards;
  std::optional<QString> errorMessage;
  bool isSaving = false;
  bool layoutLoaded = false;

  bool operator==(const DashboardConfigState&) const = default;
};

}  // namespace velmora
