#include "modules/members/state/members_result_view_provider.h"

#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "modules/members/domain/member_sorting.h"
#include "modules/members/state/members_provider.h"

namespace velmora {

QCoro::Task<MembersResultViewState> MembersResultViewNotifier::build() {
  auto self = keepSelf();
  const MembersGroupKey key = key_;
  std::vector<PersonSummaryModel> persons;
  if (!key.groupIds.empty()) {
    const std::shared_ptr<MembersRepository> repository = co_await ref().future(membersRepositoryProvider);
    const auto result = co_await repository->queryStreamMembersByGroup(key.tenantId, key.groupIds.front());
    if (result.isFailure() || !result.data()) {
      const bool noData = result.error() && result.error()->code() == communicator::DATA_NOT_FOUND;
      if (!noData && mounted()) ref().notifier(errorBusProvider).show(ref().read(appLocalizationsProvider)->membersListLoadFailed());
    } else {
      persons = *result.data();
    }
  }
  MemberSorting::sortPersons(persons);
  MembersResultViewState state;
  state.hasLoadedOnce = true;
  state.headerTitle = key.title;
  state.results = std::make_shared<const std::vector<PersonSummaryModel>>(std::move(persons));
  state.resultNodeType = key.nodeType;
  state.activeNodeId = key.nodeId;
  co_return state;
}

void MembersResultViewNotifier::setSelectedItem(std::optional<PersonSummaryModel> person) {
  const MembersResultViewState* value = state().valueOrNull();
  if (!value) return;
  MembersResultViewState next = *value;
  next.selectedItem = std::move(person);
  setState(platform::AsyncValue<MembersResultViewState>::data(std::move(next)));
}

const platform::AsyncNotifierProviderFamily<MembersResultViewNotifier, MembersGroupKey> membersResultViewProvider(
    platform::ProviderOptions{.name = "membersResultViewProvider", .keepAlive = true});

}  // namespace velmora
