/*
 * Turns a person of a group list into a search hit and keeps the person in it, so the later detail
 * and preview loads can use it.
 */
#include "modules/members/models/result_person_model.h"

namespace velmora {

ResultPersonModel ResultPersonModel::fromModel(const PersonSummaryModel& person) {
  ResultPersonModel hit;
  hit.entityId = QString::number(person.bwId);
  // The id is prefixed with the category: bwId 42 gives "persons:42".
  hit.id = QStringLiteral("persons:") + hit.entityId;
  hit.title = person.firstName + QLatin1Char(' ') + person.lastName;
  hit.subtitle =
      person.birthDate ? person.birthDate->date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
  hit.category = SearchCategory::persons;
  hit.type = SearchResultType::normal;
  hit.model = person;
  return hit;
}

}  // namespace velmora
