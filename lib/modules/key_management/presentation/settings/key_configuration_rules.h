#pragma once
// What the key-set catalogue shows: which key sets, in which order, and the counts above them.

#include <QList>
#include <QString>
#include <vector>

#include "core/utils/active_data_view_mode.h"
#include "modules/key_management/models/key_model.h"

namespace velmora {

// Counts over all key sets of the tenant, whatever the list shows.
struct KeyConfigurationStats {
  int total = 0;
  int active = 0;
  int inactive = 0;
  static KeyConfigurationStats of(const std::vector<KeyModel>& keys);
  bool operator==(const KeyConfigurationStats&) const = default;
};

// The search text as the filter uses it: trimmed and lower-cased.
QString keyConfigurationQuery(const QString& searchText);

// The key sets the view mode lets through (active = schluesselActiv 1) whose number, description,
// hook number (as decimal text) or remark contains the query (all for an empty query), sorted by
// number (plain, case-sensitive comparison).
QList<KeyModel> visibleKeyConfigurations(const std::vector<KeyModel>& keys, ActiveDataViewMode mode,
                                         const QString& query);

}  // namespace velmora
