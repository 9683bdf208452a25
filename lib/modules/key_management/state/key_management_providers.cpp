/*
 * Implements the key module's smaller async states: the room assignments of one key set, the
 * tenant's receipt template and the code tables, plus plain per-tenant fetches of room and
 * building options. Each notifier loads in build through a repository. A change awaits the server
 * first, then writes the answer into its own list or value, and skips that write once unmounted.
 * The code-table notifier also waits for a pending first load before it changes its list, so a
 * late first answer cannot overwrite the change. It re-sorts after additions and updates; removals
 * keep the existing order.
 */
#include "modules/key_management/state/key_management_providers.h"

#include <stdexcept>

#include <algorithm>

#include "core/data/core_repository.h"
#include "core/logging/app_logger.h"
#include "core/store/store_provider.h"
#include "modules/key_management/data/key_management_repository.h"

namespace velmora {

namespace {

template <typename T>
using Async = platform::AsyncValue<T>;

// An empty txtName falls back to txtSys, and a missing txtSys to an empty name, so such entries
// sort ahead of named ones that have the same txtSort.
QString nameOf(const TxtModel& txt) {
  if (!txt.txtName.isEmpty()) return txt.txtName.toLower();
  return txt.txtSys.value_or(QString()).toLower();
}

}  // namespace

std::vector<TxtModel> sortKeyTxtOptions(std::vector<TxtModel> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const TxtModel& a, const TxtModel& b) {
    // Entries with a txtSort come before those without. For example, sorts 2, none and 1 give 1,
    // 2, none, and two entries without a sort are ordered by name.
    if (a.txtSort.has_value() != b.txtSort.has_value()) return a.txtSort.has_value();
    if (a.txtSort && *a.txtSort != *b.txtSort) return *a.txtSort < *b.txtSort;
    return nameOf(a) < nameOf(b);
  });
  return entries;
}

// --- room assignments ---

QCoro::Task<std::vector<RoomKeyModel>> KeyRoomAssignmentsNotifier::build() {
  // An unsaved key set (id 0 or less) has no assignments, so no server call is made.
  if (key_.keyId <= 0) co_return std::vector<RoomKeyModel>{};
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  co_return co_await repository->fetchRoomAssignments(key_.keyId, key_.tenantId);
}

QCoro::Task<void> KeyRoomAssignmentsNotifier::addAssignment(RoomKeyModel assignment) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const RoomKeyModel created = co_await repository->addRoomAssignment(std::move(assignment), key_.tenantId);
  if (!mounted()) co_return;
  std::vector<RoomKeyModel> list;
  // If the state had no value (loading or failed), the list starts empty and afterwards holds only
  // the new record.
  if (const auto* current = state().valueOrNull()) list = *current;
  list.push_back(created);
  setState(Async<std::vector<RoomKeyModel>>::data(std::move(list)));
}

QCoro::Task<void> KeyRoomAssignmentsNotifier::removeAssignment(RoomKeyModel assignment) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const int64_t id = assignment.raumschluesselId;
  co_await repository->removeRoomAssignment(std::move(assignment), key_.tenantId);
  if (!mounted()) co_return;
  std::vector<RoomKeyModel> list;
  if (const auto* current = state().valueOrNull()) list = *current;
  // Every entry with the removed id is dropped. An id that is not in the list leaves the list
  // unchanged.
  std::erase_if(list, [id](const RoomKeyModel& r) { return r.raumschluesselId == id; });
  setState(Async<std::vector<RoomKeyModel>>::data(std::move(list)));
}

// --- receipt template ---

QCoro::Task<KeyReceiptTemplateModel> KeyReceiptTemplateNotifier::build() {
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  co_return co_await repository->fetchReceiptTemplate(tenantId_);
}

QCoro::Task<void> KeyReceiptTemplateNotifier::upsert(KeyReceiptTemplateModel receiptTemplate) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  // The state shows loading during the save. Afterwards it holds either the stored template or the
  // captured error, and the exception is not rethrown to the caller.
  setState(Async<KeyReceiptTemplateModel>::loading());
  std::exception_ptr failure;
  try {
    const KeyReceiptTemplateModel stored =
        co_await repository->upsertReceiptTemplate(std::move(receiptTemplate), tenantId_);
    if (mounted()) setState(Async<KeyReceiptTemplateModel>::data(stored));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (mounted()) setState(Async<KeyReceiptTemplateModel>::error(failure));
}

// --- code tables ---

QCoro::Task<std::vector<TxtModel>> KeyTxtOptionsNotifier::build() {
  const std::shared_ptr<CoreRepository> core = ref().read(coreRepositoryProvider);
  const RepoResult<std::vector<TxtModel>> result = co_await core->queryTxt(key_.tenantId, key_.kind);
  // A failed result and a successful one without data are both treated as failures: each is logged
  // and then thrown, so build ends in an error state.
  if (!result.isSuccess() || !result.data()) {
    AppLogger::warning(
        QStringLiteral("KeyTxtOptionsProvider(") + key_.kind + QStringLiteral("): queryTxt fehlgeschlagen"),
        {.data = {{QStringLiteral("error"), result.message().value_or(QStringLiteral("unknown"))}},
         .source = QStringLiteral("KeyTxtOptionsProvider")});
    // A failed read is a failure, not an empty table: the settings screen says so and loads again
    // on request, and the drop-downs that read the table offer nothing meanwhile, as while it loads.
    const QString text = result.message().value_or(QString()).trimmed();
    // The server's message, trimmed, becomes the error text. When that message is blank, a German
    // fallback naming the table kind is used instead.
    throw std::runtime_error((text.isEmpty() ? QStringLiteral("Texte für \"") + key_.kind +
                                                   QStringLiteral("\" konnten nicht geladen werden.")
                                             : text)
                                 .toStdString());
  }
  co_return sortKeyTxtOptions(*result.data());
}

QCoro::Task<std::vector<TxtModel>> KeyTxtOptionsNotifier::listForChange() {
  if (!mounted()) co_return std::vector<TxtModel>{};
  // While the first read is still on its way its answer would replace the change: wait for it.
  if (state().isLoading()) {
    try {
      auto loading = future();
      (void)co_await std::move(loading);
    } catch (...) {
      // A failed read starts from an empty list.
    }
  }
  // mounted is checked again because the notifier may have been disposed during the wait.
  if (!mounted()) co_return std::vector<TxtModel>{};
  const auto* current = state().valueOrNull();
  // An error state without a value yields an empty list, so a change made after a failed load
  // publishes a list holding only that change.
  co_return current ? *current : std::vector<TxtModel>{};
}

void KeyTxtOptionsNotifier::setList(std::vector<TxtModel> list) {
  // Writing data here also replaces an error state.
  if (mounted()) setState(Async<std::vector<TxtModel>>::data(std::move(list)));
}

QCoro::Task<TxtModel> KeyTxtOptionsNotifier::addOption(TxtModel txt) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const TxtModel created = co_await repository->addType(std::move(txt), key_.tenantId);
  std::vector<TxtModel> list = co_await listForChange();
  // The first read may have been answered after the add and hold the entry already.
  std::erase_if(list, [&](const TxtModel& entry) { return entry.id == created.id; });
  // Erasing by id first and then appending leaves exactly one copy of the created entry, whether
  // or not the first read already contained it.
  list.push_back(created);
  setList(sortKeyTxtOptions(std::move(list)));
  co_return created;
}

QCoro::Task<TxtModel> KeyTxtOptionsNotifier::updateOption(TxtModel txt) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const TxtModel updated = co_await repository->updateType(std::move(txt), key_.tenantId);
  std::vector<TxtModel> list = co_await listForChange();
  for (TxtModel& entry : list)
    if (entry.ident == updated.ident) entry = updated;
  // The list is sorted again because the update may have changed txtSort or the name.
  setList(sortKeyTxtOptions(std::move(list)));
  co_return updated;
}

QCoro::Task<void> KeyTxtOptionsNotifier::removeOption(TxtModel txt) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const int64_t ident = txt.ident;
  co_await repository->removeType(std::move(txt), key_.tenantId);
  std::vector<TxtModel> list = co_await listForChange();
  std::erase_if(list, [ident](const TxtModel& entry) { return entry.ident == ident; });
  // Removal keeps the order of the remaining entries, so no sort is needed.
  setList(std::move(list));
}

const platform::AsyncNotifierProviderFamily<KeyRoomAssignmentsNotifier, KeyRoomAssignmentsKey>
    keyRoomAssignmentsProvider(platform::ProviderOptions{.name = "keyRoomAssignmentsProvider",
                                                         .keepAlive = true});

// Room options per tenant, fetched through the repository, with no local change methods.
const platform::FutureProviderFamily<std::vector<KeyRoomOptionModel>, int64_t> keyRoomOptionsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> QCoro::Task<std::vector<KeyRoomOptionModel>> {
      const std::shared_ptr<KeyManagementRepository> repository = ref.read(keyManagementRepositoryProvider);
      co_return co_await repository->fetchRooms(tenantId);
    },
    platform::ProviderOptions{.name = "keyRoomOptionsProvider", .keepAlive = true});

const platform::FutureProviderFamily<std::vector<KeyBuildingOptionModel>, int64_t> keyBuildingOptionsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> QCoro::Task<std::vector<KeyBuildingOptionModel>> {
      const std::shared_ptr<KeyManagementRepository> repository = ref.read(keyManagementRepositoryProvider);
      co_return co_await repository->fetchBuildings(tenantId);
    },
    platform::ProviderOptions{.name = "keyBuildingOptionsProvider", .keepAlive = true});

const platform::AsyncNotifierProviderFamily<KeyReceiptTemplateNotifier, int64_t> keyReceiptTemplateProvider(
    platform::ProviderOptions{.name = "keyReceiptTemplateProvider", .keepAlive = true});

const platform::AsyncNotifierProviderFamily<KeyTxtOptionsNotifier, KeyTxtOptionsKey> keyTxtOptionsProvider(
    platform::ProviderOptions{.name = "keyTxtOptionsProvider", .keepAlive = true});

}  // namespace velmora
