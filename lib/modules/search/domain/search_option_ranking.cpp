/*
 * Builds and narrows the list of an option field. options drops blank labels and repeats of the
 * same trimmed label and id, then sorts by label for the user's locale. filter splits that list
 * into three match groups and takes the first `limit` entries in group order, keeping the sorted
 * order inside each group.
 */
#include "modules/search/domain/search_option_ranking.h"

#include <algorithm>
#include <set>
#include <utility>

#include "modules/search/domain/search_text.h"

namespace velmora {

std::vector<TxtModel> SearchOptionRanking::options(const std::vector<TxtModel>& entries) {
  std::vector<TxtModel> out;
  std::set<std::pair<QString, int64_t>> seen;
  for (const TxtModel& entry : entries) {
    const QString label = SearchText::trim(entry.txtName);
    // The key pairs a label with its id, so two entries with the same label but different ids both
    // stay. Of exact repeats, the first one is kept.
    if (label.isEmpty() || !seen.insert({label, entry.id}).second) continue;
    out.push_back(entry);
  }
  // stable_sort keeps entries with equal labels in their input order.
  std::stable_sort(out.begin(), out.end(), [](const TxtModel& a, const TxtModel& b) {
    return QString::localeAwareCompare(SearchText::trim(a.txtName), SearchText::trim(b.txtName)) < 0;
  });
  return out;
}

std::vector<TxtModel> SearchOptionRanking::filter(const std::vector<TxtModel>& options, const QString& typed,
                                                  int limit) {
  const QString needle = SearchText::trim(typed).toLower();
  std::vector<TxtModel> starts, wordStarts, contains;
  for (const TxtModel& option : options) {
    const QString label = SearchText::trim(option.txtName).toLower();
    // An empty needle puts every option in the first group, so filter returns the first `limit`
    // entries of the list.
    if (needle.isEmpty() || label.startsWith(needle)) {
      starts.push_back(option);
      continue;
    }
    bool wordStart = false;
    for (const QString& word : SearchText::splitWords(label)) {
      if (word.startsWith(needle)) {
        wordStart = true;
        break;
      }
    }
    if (wordStart) {
      wordStarts.push_back(option);
    } else if (label.contains(needle)) {
      contains.push_back(option);
    }
  }
  std::vector<TxtModel> out;
  for (auto* group : {&starts, &wordStarts, &contains})
    for (const TxtModel& option : *group) {
      // Stops once `limit` entries are taken; a limit of zero or less gives an empty list.
      if (static_cast<int>(out.size()) >= limit) return out;
      out.push_back(option);
    }
  return out;
}

}  // namespace velmora
