#pragma once

#include <functional>

#include <QScrollArea>

#include "modules/members/state/members_main_provider.h"

namespace velmora {

// The members of a household as tiles (age-and-gender icon with status dot, the two name parts),
// vertical on desktop layouts and horizontal elsewhere. Names are shown as plain text.
class PersonsListWidget : public QScrollArea {
  Q_OBJECT
 public:
  PersonsListWidget(const MembersMainState& state, Qt::Orientation orientation, int currentYear,
                    std::function<void(const HouseholdMemberModel&)> onSelect, QWidget* parent = nullptr);

  // The gender of an entry of "bw_geschlecht": a woman when its system name is "w".
  static bool isWoman(const std::vector<TxtModel>& genders, const QString& genderValue);
  // The system name of the status entry, or empty text.
  static QString statusName(const std::vector<TxtModel>& states, int64_t stateId);
};

}  // namespace velmora
