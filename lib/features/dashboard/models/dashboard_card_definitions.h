#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QSet>
#include <QString>

#include "features/dashboard/models/dashboard_card_config_model.h"
#include "shared/controls/super_dashboard/models/super_dashboard_model.h"

class QWidget;

namespace velmora {

class AppLocalizations;
namespace platform {
class ProviderContainer;
}

// One card the dashboard can show: its key, title, the module that must be enabled for it, its
// default place and what builds its content for a tenant.
struct DashboardCardDefinition {
  using Builder =
      std::function<QWidget*(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent)>;
  QString id;
  std::function<QString(const AppLocalizations&)> title;
  QString moduleKey;
  int column = 0;
  int row = 0;
  bool isVisible = true;
  Builder builder;
};

// The registry of dashboard cards.
struct DashboardCardDefinitions {
  // Work time, member movements, birthdays, upcoming events, in this order.
  static const std::vector<DashboardCardDefinition>& all();
};

// The cards whose module is enabled, in the registry's order, at their default places, visible.
std::vector<SuperDashboardModel> buildAllowedDashboardCards(const QSet<QString>& enabledModules,
                                                            int64_t tenantId, const AppLocalizations& l10n,
                                                            platform::ProviderContainer* container);
// One layout record per card (id, column, row, visibility).
std::vector<DashboardCardConfigModel> toDashboardConfigs(const std::vector<SuperDashboardModel>& cards);
// The cards with the saved place and visibility applied by key, sorted by column and then row (a
// card without a saved record before a saved one of the same row), rows then numbered 0, 1, ...
// per column.
std::vector<SuperDashboardModel> toSuperDashboardModels(const std::vector<SuperDashboardModel>& allowed,
                                                        const std::vector<DashboardCardConfigModel>& saved);
// Same count and, position by position, the same id, title, place and visibility.
bool sameDashboardCards(const std::vector<SuperDashboardModel>& a, const std::vector<SuperDashboardModel>& b);

}  // namespace velmora
