#pragma once

#include <cstdint>

#include "core/results/result_model.h"
#include "modules/members/models/person_summary_model.h"

namespace velmora {

// A person found by the search: "persons:<member id>", the name as title and the birth date
// ("dd.MM.yyyy", empty without one) as subtitle; it keeps the person it was made from.
struct ResultPersonModel : ResultModel {
  PersonSummaryModel model;

  static ResultPersonModel fromModel(const PersonSummaryModel& person);

  // The person's key id.
  int64_t bwId() const { return model.bwId; }

  bool operator==(const ResultPersonModel&) const = default;
};

}  // namespace velmora
