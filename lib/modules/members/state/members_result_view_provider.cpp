#include "modules/members/state/members_result_view_provider.h"

#include <stdexcept>

#include "core/data/repository_helpers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/device_info_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "modules/members/domain/member_sorting.h"
#include "modules/members/state/members_provider.h"
#include "platform/state/provider_errors.h"

namespace velmora {

ResultNodeType membersResultNodeType(std::optional<MembersTreeNodeTypes> type) {
  if (!type) return ResultNodeType::none;
  switch (*type) {
    case MembersTreeNodeTypes::groupHeader:
      return ResultNodeType::groupHeader;
    case MembersTreeNodeTypes::groupFolder:
      return ResultNodeType::groupFolder;
    case MembersTreeNodeTypes::groupFolderRoot:
      return ResultNodeType::groupFolderRoot;
  }
  return ResultNodeType::none;
}

QCoro::Task<MembersResultViewNotifier::State> MembersResultViewNotifier::buildForKey(const ResultViewKey& key) {
  auto self = keepSelf();
  if (ref().read(deviceTypeProvider) == DeviceType::desktop) (void)ref().keepAlive();
  std::vector<PersonSummaryModel> persons;
  if (!key.groupIds.empty()) {
    // A refusal is told only while the list's parish is the one shown; the list of another
    // parish says it failed when that parish shows again.
    const TenantScope parish(&ref().container(), key.tenantId);
    const std::shared_ptr<MembersRepository> repository = co_await ref().future(membersRepositoryProvider);
    const auto result = co_await repository->queryStreamMembersByGroup(key.tenantId, key.groupIds.front());
    if (result.isFailure() || !result.data()) {
      const bool noData = result.error() && result.error()->code() == communicator::DATA_NOT_FOUND;
      if (!noData) {
        if (!mounted()) throw platform::ProviderDisposedError("the member list was disposed");
        const QString text = ref().read(appLocalizationsProvider)->membersListLoadFailed();
        if (!repo::isUnreachable(result)) parish.showError(text);
        // The group's persons could not be had: the list fails (the view says so and offers to
        // load again) rather than show a group without persons.
        throw std::runtime_error(text.toStdString());
      }
    } else {
      persons = *result.data();
    }
  }
  MemberSorting::sortPersons(persons);
  std::vector<ResultPersonModel> results;
  results.reserve(persons.size());
  for (const PersonSummaryModel& person : persons) results.push_back(ResultPersonModel::fromModel(person));
  co_return State(true, key.title, std::move(results), key.nodeType, std::nullopt, key.nodeId);
}

const platform::AsyncNotifierProviderFamily<MembersResultViewNotifier, ResultViewKey> membersResultViewProvider(
    platform::ProviderOptions{.name = "membersResultViewProvider"});

}  // namespace velmora
