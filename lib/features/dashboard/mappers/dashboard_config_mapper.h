#pragma once

#include <vector>

#include "core.pb.h"
#include "features/dashboard/models/dashboard_card_config_model.h"

namespace velmora {

// The dashboard layout records to and from their messages, field by field and in list order.
namespace DashboardConfigMapper {
std::vector<DashboardCardConfigModel> mapDashboardCardConfigs(
    const std::vector<core::ProtoDashboardCardConfig>& cards);
core::ProtoDashboardConfig mapProtoDashboardConfig(const std::vector<DashboardCardConfigModel>& cards);
}  // namespace DashboardConfigMapper

}  // namespace velmora
