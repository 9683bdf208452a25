/*
 * Holds the fixed registry of dashboard cards and turns it into grid models.
 * buildAllowedDashboardCards filters the registry by enabled module and binds each builder to a
 * container and tenant. toSuperDashboardModels lays saved records over those defaults and sorts
 * them into grid order. toDashboardConfigs turns grid cards back into records for saving, and
 * sameDashboardCards compares two card lists slot by slot.
 */
#include "features/dashboard/models/dashboard_card_definitions.h"

#include <algorithm>

#include "core/permissions/domain/module_keys.h"
#include "features/dashboard/presentations/dashboard_texts.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "features/dashboard/presentations/members_birthday/members_bithday.h"
#include "features/dashboard/presentations/members_movements/members_movements.h"
#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"
#include "shared/controls/super_dashboard/controller/super_dashboard_controller.h"

namespace velmora {

const std::vector<DashboardCardDefinition>& DashboardCardDefinitions::all() {
  // A function-local static built on the first call and shared by every caller; its order is the
  // order allowed cards are produced in before sorting.
  static const std::vector<DashboardCardDefinition> cards = {
      {QStringLiteral("worktime_today"),
       [](const AppLocalizations& l10n) {
         return dashboardText(l10n, "Arbeitszeit", "Worktime", "Temps de travail", "Orario di lavoro");
       },
       QStringLiteral("zembra"), 1, 1, true,
       [](platform::ProviderContainer* container, int64_t tenantId, QWidget* parent) -> QWidget* {
         // Each call creates a new widget for the given tenant under parent; it runs only when the
         // card's builder is invoked.
         return new WorktimeDashboardCard(container, tenantId, parent);
       }},
      {QStringLiteral("members_status_overview"),
       [](const AppLocalizations& l10n) {
         return dashboardText(l10n, "Mitgliederbewegungen", "Member movements", "Mouvements des membres",
                              "Movimenti dei membri");
       },
       QStringLiteral("personendaten"), 0, 0, true,
       [](platform::ProviderContainer* container, int64_t tenantId, QWidget* parent) -> QWidget* {
         return new MembersMovements(container, tenantId, parent);
       }},
      {QStringLiteral("members_birthdays_upcoming"),
       [](const AppLocalizations& l10n) {
         return dashboardText(l10n, "Nächste Geburtstage", "Upcoming birthdays", "Prochains anniversaires",
                              "Prossimi compleanni");
       },
       QStringLiteral("personendaten"), 0, 1, true,
       [](platform::ProviderContainer* container, int64_t tenantId, QWidget* parent) -> QWidget* {
         return new MembersBithday(container, tenantId, parent);
       }},
      {QStringLiteral("events_upcoming"),
       [](const AppLocalizations& l10n) {
         return dashboardText(l10n, "Nächste Ereignisse", "Upcoming events", "Prochains événements",
                              "Prossimi eventi");
       },
       QStringLiteral("raumverwaltung"), 1, 0, true,
       [](platform::ProviderContainer* container, int64_t tenantId, QWidget* parent) -> QWidget* {
         return new EventsUpcoming(container, tenantId, 5, parent);
       }},
  };
  return cards;
}

std::vector<SuperDashboardModel> buildAllowedDashboardCards(const QSet<QString>& enabledModules,
                                                            int64_t tenantId, const AppLocalizations& l10n,
                                                            platform::ProviderContainer* container) {
  std::vector<SuperDashboardModel> cards;
  for (const auto& definition : DashboardCardDefinitions::all()) {
    // A card whose module key is not in the set is left out entirely, so an empty set yields no
    // cards.
    if (!enabledModules.contains(definition.moduleKey)) continue;
    SuperDashboardModel card;
    card.id = definition.id;
    card.title = definition.title(l10n);
    card.column = definition.column;
    card.row = definition.row;
    card.isVisible = definition.isVisible;
    // The registry builder is captured by value together with container and tenantId, so the
    // card's builder needs only the parent; container must still be alive when it runs.
    card.builder = [builder = definition.builder, container, tenantId](QWidget* parent) {
      return builder(container, tenantId, parent);
    };
    cards.push_back(std::move(card));
  }
  return cards;
}

std::vector<DashboardCardConfigModel> toDashboardConfigs(const std::vector<SuperDashboardModel>& cards) {
  std::vector<DashboardCardConfigModel> records;
  records.reserve(cards.size());
  // Records carry only id, place and visibility; title and builder are not kept and come back from
  // buildAllowedDashboardCards.
  for (const auto& card : cards) records.push_back({card.id, card.column, card.row, card.isVisible});
  return records;
}

std::vector<SuperDashboardModel> toSuperDashboardModels(const std::vector<SuperDashboardModel>& allowed,
                                                        const std::vector<DashboardCardConfigModel>& saved) {
  // atDefault marks a card without a saved record, so the sort can put it before a saved card in
  // the same slot.
  struct Placed {
    SuperDashboardModel card;
    bool atDefault;
  };
  std::vector<Placed> placed;
  placed.reserve(allowed.size());
  for (const auto& card : allowed) {
    // Linear search per allowed card: the first saved record with the card's id wins, and saved
    // records whose id matches no allowed card are ignored.
    const auto found = std::find_if(saved.begin(), saved.end(),
                                    [&](const auto& record) { return record.cardKey == card.id; });
    if (found == saved.end())
      placed.push_back({card, true});
    else
      placed.push_back({card.copyWith(found->columnIndex, found->rowIndex, found->isVisible), false});
  }
  // A card the layout leaves out (new, or dropped from it) takes its default place: where a saved
  // card has the same row, the default one comes first.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.card.column != b.card.column) return a.card.column < b.card.column;
    if (a.card.row != b.card.row) return a.card.row < b.card.row;
    // Example: a saved card moved to column 0 row 1 and a new card defaulting to column 0 row 1
    // sort with the new card first; stable_sort keeps registry order for full ties.
    return a.atDefault && !b.atDefault;
  });
  std::vector<SuperDashboardModel> cards;
  cards.reserve(placed.size());
  for (auto& entry : placed) cards.push_back(std::move(entry.card));
  // Rows numbered per column as the grid numbers them, so that the cards compare equal to the
  // grid's once it holds them.
  return SuperDashboardController::reindexRows(std::move(cards));
}

bool sameDashboardCards(const std::vector<SuperDashboardModel>& a,
                        const std::vector<SuperDashboardModel>& b) {
  // Compares by position, so the same cards in another order count as different.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].sameSlot(b[i])) return false;
  return true;
}

}  // namespace velmora
