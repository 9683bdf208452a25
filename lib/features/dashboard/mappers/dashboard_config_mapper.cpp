/*
 * Converts dashboard layout records between the protobuf messages and the model. Key, column, row
 * and visibility are copied one to one in list order, and neither direction checks or clamps the
 * values.
 */
#include "features/dashboard/mappers/dashboard_config_mapper.h"

namespace velmora::DashboardConfigMapper {

std::vector<DashboardCardConfigModel> mapDashboardCardConfigs(
    const std::vector<core::ProtoDashboardCardConfig>& cards) {
  std::vector<DashboardCardConfigModel> records;
  // Each message yields exactly one record, so the input size is the final size.
  records.reserve(cards.size());
  for (const auto& card : cards) {
    records.push_back(
        {QString::fromStdString(card.cardkey()), card.columnindex(), card.rowindex(), card.isvisible()});
  }
  return records;
}

core::ProtoDashboardConfig mapProtoDashboardConfig(const std::vector<DashboardCardConfigModel>& cards) {
  core::ProtoDashboardConfig config;
  for (const auto& card : cards) {
    auto* message = config.add_cards();
    message->set_cardkey(card.cardKey.toStdString());
    message->set_columnindex(card.columnIndex);
    message->set_rowindex(card.rowIndex);
    message->set_isvisible(card.isVisible);
  }
  return config;
}

}  // namespace velmora::DashboardConfigMapper
