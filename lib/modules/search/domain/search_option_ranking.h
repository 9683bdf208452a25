#pragma once

#include <vector>

#include <QString>

#include "core/models/txt_model.h"

namespace velmora {

// The list of an option field: the code-table entries of the field's kind, one per label and id,
// without empty labels, sorted by label; typing filters it (any letter case, trimmed): labels
// that start with the text first, then labels with a word that starts with it, then labels that
// contain it.
class SearchOptionRanking {
 public:
  static constexpr int kMaxListed = 12;

  // The entries to offer, in order.
  static std::vector<TxtModel> options(const std::vector<TxtModel>& entries);
  // At most `limit` of `options` for the typed text (the first ones when nothing is typed).
  static std::vector<TxtModel> filter(const std::vector<TxtModel>& options, const QString& typed,
                                      int limit = kMaxListed);
};

}  // namespace velmora
