/*
 * Looks up field values in a family's data records by linear scans, either one value by field and
 * key or whole maps from field id to value.
 */
#include "modules/members/helpers/person_field_generator.h"

namespace velmora {

QString PersonFieldGenerator::getFieldValue(const std::vector<DataModel>& values, int64_t fieldId, int64_t keyId) {
  for (const DataModel& data : values)
    if (data.fieldId == fieldId && data.keyId == keyId) return data.value;
  return {};
}

bool PersonFieldGenerator::hasField(const std::vector<DataModel>& values, int64_t fieldId, int64_t keyId) {
  for (const DataModel& data : values)
    if (data.fieldId == fieldId && data.keyId == keyId) return true;
  return false;
}

FieldValueMap PersonFieldGenerator::valueMap(const std::vector<DataModel>& values) {
  FieldValueMap map;
  // QHash::insert replaces, so a later record of the same field overwrites an earlier one.
  for (const DataModel& data : values) map.insert(data.fieldId, data.value);
  return map;
}

FieldValueMap PersonFieldGenerator::householdValueMap(const FamilyModel& family) { return valueMap(family.datas); }

FieldValueMap PersonFieldGenerator::personValueMap(const FamilyModel& family, int64_t keyIdBw) {
  FieldValueMap map;
  // Selects by keyId alone, so every record of that key counts.
  for (const DataModel& data : family.datas)
    if (data.keyId == keyIdBw) map.insert(data.fieldId, data.value);
  return map;
}

}  // namespace velmora
