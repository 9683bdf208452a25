/*
 * Derives what the key-set catalogue lists: the active and inactive counts over every key set, the
 * normalized search text, and the filtered, sorted list. visibleKeyConfigurations narrows by view
 * mode first, then by the query, then sorts, so the query is expected already trimmed and
 * lower-cased by keyConfigurationQuery.
 */
#include "modules/key_management/presentation/settings/key_configuration_rules.h"

#include <algorithm>

namespace velmora {

KeyConfigurationStats KeyConfigurationStats::of(const std::vector<KeyModel>& keys) {
  KeyConfigurationStats stats;
  stats.total = static_cast<int>(keys.size());
  stats.active = static_cast<int>(
      std::count_if(keys.begin(), keys.end(), [](const KeyModel& k) { return k.isActive(); }));
  // Inactive is whatever is not active, so the three counts always satisfy total = active +
  // inactive.
  stats.inactive = stats.total - stats.active;
  return stats;
}

QString keyConfigurationQuery(const QString& searchText) {
  return searchText.trimmed().toLower();
}

QList<KeyModel> visibleKeyConfigurations(const std::vector<KeyModel>& keys, ActiveDataViewMode mode,
                                         const QString& query) {
  QList<KeyModel> visible =
      visibleForActiveDataViewMode(keys, mode, [](const KeyModel& key) { return key.isActive(); });
  if (!query.isEmpty()) {
    const auto matches = [&query](const KeyModel& key) {
      for (const QString& text : {key.schluesselNummer, key.schluesselBeschreibung,
                                  QString::number(key.schluesselHaken), key.schluesselBemerkung}) {
        // Only the field text is lower-cased here; the query is compared as given.
        if (text.toLower().contains(query)) return true;
      }
      return false;
    };
    visible.removeIf([&matches](const KeyModel& key) { return !matches(key); });
  }
  // stable_sort keeps the view-mode filter's order among key sets with equal numbers.
  std::stable_sort(visible.begin(), visible.end(), [](const KeyModel& a, const KeyModel& b) {
    return a.schluesselNummer < b.schluesselNummer;
  });
  return visible;
}

}  // namespace velmora
