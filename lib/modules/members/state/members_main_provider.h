#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "core/models/txt_model.h"
#include "modules/members/models/family_model.h"
#include "modules/members/models/household_member_model.h"
#include "modules/members/models/person_summary_model.h"
#include "modules/members/models/resolved_view_field_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// What the detail page of a person shows: the household, the member whose fields are shown, the
// code tables of gender, status and the visible combo fields, and the visible placed fields.
struct MembersMainState {
  FamilyModel family;
  HouseholdMemberModel selectedHouseholdMember;
  std::vector<TxtModel> genders;
  std::vector<TxtModel> hhbwStates;
  std::map<QString, std::vector<TxtModel>> txtMap;
  std::vector<ResolvedViewFieldModel> resolvedViewFields;
  std::optional<PersonSummaryModel> selectedPerson;
  bool isLoading = false;
  std::optional<QString> errorMessage;

  struct Changes {
    std::optional<HouseholdMemberModel> selectedHouseholdMember{};
    std::optional<bool> isLoading{};
  };
  // A changed copy; `selectedPerson` and `errorMessage` are cleared.
  MembersMainState copyWith(const Changes& changes) const;

  // The visible fields of the household (`household`) or of a person.
  std::vector<ResolvedViewFieldModel> fields(bool household) const;

  QString toString() const;
  bool operator==(const MembersMainState&) const = default;
};

// The key of a detail state: the person's key id and the tenant.
struct MembersMainKey {
  int64_t bwKeyId = 0;
  int64_t tenantId = 0;
  bool operator==(const MembersMainKey&) const = default;
};

}  // namespace velmora

template <>
struct std::hash<velmora::MembersMainKey> {
  std::size_t operator()(const velmora::MembersMainKey& key) const noexcept {
    return std::hash<int64_t>{}(key.bwKeyId) * 31u ^ std::hash<int64_t>{}(key.tenantId);
  }
};

namespace velmora {

// Loads the detail of a person: the household, the code tables and the visible placed fields.
class MembersMainNotifier : public platform::AsyncNotifier<MembersMainState> {
 public:
  explicit MembersMainNotifier(MembersMainKey key) : key_(key) {}
  QCoro::Task<MembersMainState> build() override;

  // Shows the fields of another member of the household. Nothing happens before the first load
  // (a current error is raised again).
  void selectPersonInFamily(const HouseholdMemberModel& member);

  const MembersMainKey& key() const { return key_; }

 private:
  MembersMainKey key_;
};

// Per person and tenant, kept for the life of the provider scope.
extern const platform::AsyncNotifierProviderFamily<MembersMainNotifier, MembersMainKey> membersMainProvider;

}  // namespace velmora
