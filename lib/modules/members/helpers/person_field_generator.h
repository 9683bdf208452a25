#pragma once

#include <cstdint>
#include <vector>

#include <QHash>
#include <QString>

#include "modules/members/models/data_model.h"
#include "modules/members/models/family_model.h"

namespace velmora {

// Field values by field id.
using FieldValueMap = QHash<int64_t, QString>;

// Reads field values of a household's records.
class PersonFieldGenerator {
 public:
  // Fixed fields of a person's records.
  static constexpr int64_t kNamePart1Field = 1;
  static constexpr int64_t kNamePart2Field = 2;
  static constexpr int64_t kBirthDateField = 3;
  static constexpr int64_t kGenderField = 5;

  // The value of the first record of the field and key, or empty text.
  static QString getFieldValue(const std::vector<DataModel>& values, int64_t fieldId, int64_t keyId);
  static bool hasField(const std::vector<DataModel>& values, int64_t fieldId, int64_t keyId);

  // Field id → value, in list order: of several records of one field the last wins.
  static FieldValueMap valueMap(const std::vector<DataModel>& values);
  // All values of the family (household and persons).
  static FieldValueMap householdValueMap(const FamilyModel& family);
  // The values of one person of the family.
  static FieldValueMap personValueMap(const FamilyModel& family, int64_t keyIdBw);
};

}  // namespace velmora
