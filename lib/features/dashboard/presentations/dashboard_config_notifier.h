#pragma once

#include <cstdint>
#include <vector>

#include "features/dashboard/models/dashboard_card_config_model.h"
#include "features/dashboard/presentations/dashboard_config_state.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The dashboard layout of one tenant: loaded from the server over the allowed cards' defaults,
// changed by the page while editing, and saved when the user finishes.
class DashboardConfigNotifier : public platform::AsyncNotifier<DashboardConfigState> {
 public:
  explicit DashboardConfigNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<DashboardConfigState> build() override;

  QCoro::Task<void> load(std::vector<DashboardCardConfigModel> defaults);
  // Replaces the cards of the current value (normalised over the defaults); nothing is sent.
  void setCards(const std::vector<DashboardCardConfigModel>& cards);
  // Sends the current cards. A layout that never came from the server (the load failed) is not
  // sent: it would store the defaults over the user's saved layout. Cards moved while the save
  // runs keep their places and are sent once it has answered.
  QCoro::Task<void> save();

  // The defaults with the saved place and visibility applied by key; saved keys that are not
  // among the defaults are dropped; then the rows are numbered per column (cards of any other
  // column than 0 and 1 dropped).
  static std::vector<DashboardCardConfigModel> normalizeCards(
      const std::vector<DashboardCardConfigModel>& defaults,
      const std::vector<DashboardCardConfigModel>& saved);
  // Column 0 sorted by row, then column 1 sorted by row, rows renumbered from 0; other columns dropped.
  static std::vector<DashboardCardConfigModel> reindexRows(
      const std::vector<DashboardCardConfigModel>& cards);

 private:
  // The current value once a save has answered: what changed meanwhile stays.
  DashboardConfigState afterSave(const DashboardConfigState& saving) const;

  int64_t tenantId_;
  std::vector<DashboardCardConfigModel> defaults_;
};

extern const platform::AsyncNotifierProviderFamily<DashboardConfigNotifier, int64_t>
    dashboardConfigNotifierProvider;

}  // namespace velmora
