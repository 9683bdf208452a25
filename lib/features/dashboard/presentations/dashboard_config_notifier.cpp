/*
 * Keeps one tenant's dashboard layout as async state. load waits for the gateway connection,
 * queries the saved layout and merges it over the given defaults; setCards replaces the cards
 * locally while editing; save sends them back. Every merge goes through normalizeCards, so the
 * cards it sets hold only columns 0 and 1 with rows 0, 1, ... per column. After each await both
 * coroutines check the scope and mounted() before touching state, and layoutLoaded tells save
 * whether the cards came from the server.
 */
#include "features/dashboard/presentations/dashboard_config_notifier.h"

#include <algorithm>
#include <map>

#include "core/generated/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "core/store/store_provider.h"
#include "core/utils/server_text.h"
#include "features/dashboard/mappers/dashboard_config_mapper.h"
#include "platform/state/scope_handle.h"

namespace velmora {
namespace {

using DashboardConfigValue = platform::AsyncValue<DashboardConfigState>;

// Falls back to a fixed German text when no localizations are available.
QString dashboardLoadFailedText(platform::Ref& ref) {
  const AppLocalizations* l10n = ref.read(appLocalizationsProvider);
  return l10n ? l10n->dashboardConfigLoadFailed()
              : QStringLiteral("Dashboard-Konfiguration konnte nicht geladen werden.");
}

QString dashboardSaveFailedText(platform::Ref& ref) {
  const AppLocalizations* l10n = ref.read(appLocalizationsProvider);
  return l10n ? l10n->dashboardConfigSaveFailed()
              : QStringLiteral("Dashboard-Konfiguration konnte nicht gespeichert werden.");
}

// A saved card in a column the dashboard does not have is dropped from the layout and shows at its
// default place; the log says which.
void logUnplacedCards(const std::vector<DashboardCardConfigModel>& saved) {
  for (const DashboardCardConfigModel& card : saved) {
    if (card.columnIndex == 0 || card.columnIndex == 1) continue;
    AppLogger::warning(
        QStringLiteral(
            "Dashboard-Karte an ihrem Standardplatz gezeigt: die gespeicherte Spalte gibt es nicht"),
        {.data = {{QStringLiteral("cardKey"), shortenedText(card.cardKey, kLoggedServerTextLimit)},
                  {QStringLiteral("columnIndex"), card.columnIndex},
                  {QStringLiteral("rowIndex"), card.rowIndex}},
         .source = QStringLiteral("DashboardConfigNotifier")});
  }
}

// A message that is empty or only whitespace counts as missing; e.g. "  " yields the fallback.
QString dashboardErrorText(const std::optional<QString>& message, const QString& fallback) {
  return message && !message->trimmed().isEmpty() ? *message : fallback;
}

}  // namespace

std::vector<DashboardCardConfigModel> DashboardConfigNotifier::reindexRows(
    const std::vector<DashboardCardConfigModel>& cards) {
  std::vector<DashboardCardConfigModel> result;
  // Only columns 0 and 1 are walked, so cards in any other column are dropped. Within a column
  // stable_sort keeps input order for equal rows, then rows are renumbered; e.g. rows 4, 2, 2
  // become 0, 1, 2 in the order 2, 2, 4.
  for (int column = 0; column <= 1; ++column) {
    std::vector<DashboardCardConfigModel> group;
    std::copy_if(cards.begin(), cards.end(), std::back_inserter(group),
                 [column](const auto& card) { return card.columnIndex == column; });
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return a.rowIndex < b.rowIndex; });
    int row = 0;
    for (const auto& card : group) result.push_back(card.copyWith(std::nullopt, row++));
  }
  return result;
}

std::vector<DashboardCardConfigModel> DashboardConfigNotifier::normalizeCards(
    const std::vector<DashboardCardConfigModel>& defaults,
    const std::vector<DashboardCardConfigModel>& saved) {
  std::map<QString, DashboardCardConfigModel> byKey;
  // insert_or_assign lets the last record of a duplicated key win.
  for (const auto& record : saved) byKey.insert_or_assign(record.cardKey, record);
  std::vector<DashboardCardConfigModel> merged;
  merged.reserve(defaults.size());
  // Only the defaults' cards survive, in their order; a default without a saved record keeps its
  // default place.
  for (const auto& card : defaults) {
    const auto found = byKey.find(card.cardKey);
    merged.push_back(found == byKey.end() ? card
                                          : card.copyWith(found->second.columnIndex, found->second.rowIndex,
                                                          found->second.isVisible));
  }
  return reindexRows(merged);
}

QCoro::Task<DashboardConfigState> DashboardConfigNotifier::build() {
  co_return DashboardConfigState{};
}

QCoro::Task<void> DashboardConfigNotifier::load(std::vector<DashboardCardConfigModel> defaults) {
  auto self = keepSelf();
  if (!mounted()) co_return;
  // Stored for the later setCards and save calls, which normalise against it.
  defaults_ = std::move(defaults);
  const DashboardConfigState* current = state().valueOrNull();
  DashboardConfigState start = current ? *current : DashboardConfigState{};
  // Starting from the current value keeps the cards already shown while clearing a stale error and
  // saving flag.
  start.errorMessage.reset();
  start.isSaving = false;
  setState(DashboardConfigValue::data(start));
  // Past an await the scope is asked again; a failure is told only while the parish is shown.
  const platform::ScopeHandle scope(&ref().container());
  const TenantMessages messages(&ref().container(), tenantId_);
  const QString loadFailed = dashboardLoadFailedText(ref());
  try {
    auto connected = ref().container().future(gatewayConnectionProvider);
    co_await std::move(connected);
    platform::ProviderContainer* container = scope.container();
    if (!container || !mounted()) co_return;
    const auto repository = container->read(coreRepositoryProvider);
    const auto result = co_await repository->queryDashboardConfig(tenantId_);
    if (!scope.alive() || !mounted()) co_return;
    DashboardConfigState next;
    if (result.isFailure()) {
      const QString message = dashboardErrorText(result.message(), loadFailed);
      // A SYSTEM_UNAVAILABLE failure shows no message, but the error is still kept in state.
      if (!result.error() || result.error()->code() != communicator::SYSTEM_UNAVAILABLE) {
        messages.showError(message);
      }
      // The defaults are shown and layoutLoaded stays false, which makes save refuse to store them
      // over the saved layout.
      next.cards = normalizeCards(defaults_, {});
      next.errorMessage = message;
      next.layoutLoaded = false;
    } else {
      std::vector<DashboardCardConfigModel> saved;
      // A success without data means no saved layout, so only the defaults apply.
      if (result.data()) saved = DashboardConfigMapper::mapDashboardCardConfigs(*result.data());
      logUnplacedCards(saved);
      next.cards = normalizeCards(defaults_, saved);
      next.layoutLoaded = true;
    }
    setState(DashboardConfigValue::data(std::move(next)));
  } catch (...) {
    // An exception turns the whole value into an error, unlike a failed result, which keeps data
    // with an errorMessage.
    if (scope.alive() && mounted()) setState(DashboardConfigValue::error(std::current_exception()));
  }
}

void DashboardConfigNotifier::setCards(const std::vector<DashboardCardConfigModel>& cards) {
  if (!mounted()) return;
  const DashboardConfigState* current = state().valueOrNull();
  // Without a data value (still loading or in error) the change is ignored.
  if (!current) return;
  DashboardConfigState next = *current;
  next.cards = normalizeCards(defaults_, cards);
  setState(DashboardConfigValue::data(std::move(next)));
}

QCoro::Task<void> DashboardConfigNotifier::save() {
  auto self = keepSelf();
  if (!mounted()) co_return;
  const DashboardConfigState* current = state().valueOrNull();
  // A call while a save runs returns at once; changes made meanwhile are picked up by the running
  // save's follow-up.
  if (!current || current->isSaving) co_return;
  DashboardConfigState saving = *current;
  if (!saving.layoutLoaded) {
    // Only the defaults are known: storing them would replace the user's saved layout.
    const QString message = dashboardSaveFailedText(ref());
    // Reported on the global error bus rather than the tenant messages, and isSaving is never set.
    ref().notifier(errorBusProvider).show(message);
    saving.errorMessage = message;
    setState(DashboardConfigValue::data(std::move(saving)));
    co_return;
  }
  saving.isSaving = true;
  saving.errorMessage.reset();
  // isSaving is published before sending, so a concurrent save stops at the check above.
  setState(DashboardConfigValue::data(saving));
  // Past an await the scope is asked again; a failure is told only while the parish is shown.
  const platform::ScopeHandle scope(&ref().container());
  const TenantMessages messages(&ref().container(), tenantId_);
  const QString saveFailed = dashboardSaveFailedText(ref());
  try {
    auto connected = ref().container().future(gatewayConnectionProvider);
    co_await std::move(connected);
    platform::ProviderContainer* container = scope.container();
    if (!container || !mounted()) co_return;
    const auto repository = container->read(coreRepositoryProvider);
    std::vector<core::ProtoDashboardCardConfig> cardMessages;
    const auto config = DashboardConfigMapper::mapProtoDashboardConfig(saving.cards);
    cardMessages.assign(config.cards().begin(), config.cards().end());
    const auto result = co_await repository->commandDashboardConfig(tenantId_, std::move(cardMessages));
    if (!scope.alive() || !mounted()) co_return;
    // Cards the user moved while the save ran stay where they are, and are saved in turn.
    DashboardConfigState next = afterSave(saving);
    // afterSave reads the current value, so a setCards during the await makes its cards differ
    // from the ones sent.
    const bool movedMeanwhile = next.cards != saving.cards;
    if (result.isFailure()) {
      const QString message = dashboardErrorText(result.message(), saveFailed);
      messages.showError(message);
      next.errorMessage = message;
    } else if (!movedMeanwhile) {
      std::vector<DashboardCardConfigModel> stored = saving.cards;
      // When the server returns the stored cards they replace the sent ones; an empty or absent
      // answer keeps what was sent.
      if (result.data() && !result.data()->empty()) {
        stored = DashboardConfigMapper::mapDashboardCardConfigs(*result.data());
      }
      next.cards = normalizeCards(defaults_, stored);
    }
    setState(DashboardConfigValue::data(std::move(next)));
    // The follow-up save sends the moved cards; it runs only after a success, so a failed save is
    // not retried.
    if (!result.isFailure() && movedMeanwhile) co_await save();
  } catch (const std::exception& error) {
    if (!scope.alive() || !mounted()) co_return;
    DashboardConfigState next = afterSave(saving);
    next.errorMessage = QString::fromUtf8(error.what());
    setState(DashboardConfigValue::data(std::move(next)));
  } catch (...) {
    if (!scope.alive() || !mounted()) co_return;
    DashboardConfigState next = afterSave(saving);
    next.errorMessage = saveFailed;
    setState(DashboardConfigValue::data(std::move(next)));
  }
}

DashboardConfigState DashboardConfigNotifier::afterSave(const DashboardConfigState& saving) const {
  const DashboardConfigState* current = state().valueOrNull();
  DashboardConfigState next = current ? *current : saving;
  next.isSaving = false;
  return next;
}

// One notifier per tenant id, kept alive by the provider options.
const platform::AsyncNotifierProviderFamily<DashboardConfigNotifier, int64_t> dashboardConfigNotifierProvider(
    platform::ProviderOptions{.name = "dashboardConfigNotifierProvider", .keepAlive = true});

}  // namespace velmora
