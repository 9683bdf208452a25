#include "modules/members/domain/member_sorting.h"

#include <algorithm>
#include <numeric>

namespace velmora {

namespace {

// The base letter of a lower-case accented letter, or the letter itself.
char16_t memberSortingBaseLetter(char16_t c) {
  switch (c) {
    case u'à': case u'á': case u'â': case u'ã': case u'ä': case u'å': return u'a';
    case u'ç': case u'ć': case u'č': return u'c';
    case u'è': case u'é': case u'ê': case u'ë': return u'e';
    case u'ì': case u'í': case u'î': case u'ï': return u'i';
    case u'ñ': case u'ń': return u'n';
    case u'ò': case u'ó': case u'ô': case u'õ': case u'ö': case u'ø': return u'o';
    case u'ś': case u'š': return u's';
    case u'ù': case u'ú': case u'û': case u'ü': return u'u';
    case u'ý': case u'ÿ': return u'y';
    case u'ź': case u'ż': case u'ž': return u'z';
    default: return c;
  }
}

// Rank of a node type in the tree order; nodes without a type last.
int memberSortingTypeRank(const std::optional<MembersTreeNodeTypes>& type) {
  if (!type) return 3;
  switch (*type) {
    case MembersTreeNodeTypes::groupFolderRoot: return 0;
    case MembersTreeNodeTypes::groupFolder: return 1;
    case MembersTreeNodeTypes::groupHeader: return 2;
  }
  return 3;
}

template <typename T>
int memberSortingThreeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compareGroupNodesWithKeys(const MemberTreeNode& a, const QString& keyA, const MemberTreeNode& b,
                              const QString& keyB) {
  const int rankA = memberSortingTypeRank(a.type);
  const int rankB = memberSortingTypeRank(b.type);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  if (rankA == 0) return memberSortingThreeWay(a.id, b.id);
  const int byTitle = keyA.compare(keyB);
  if (byTitle != 0) return byTitle < 0 ? -1 : 1;
  return memberSortingThreeWay(a.id, b.id);
}

int comparePersonsWithKeys(const PersonSummaryModel& a, const QString& lastA, const QString& firstA,
                           const PersonSummaryModel& b, const QString& lastB, const QString& firstB) {
  if (const int c = lastA.compare(lastB); c != 0) return c < 0 ? -1 : 1;
  if (const int c = firstA.compare(firstB); c != 0) return c < 0 ? -1 : 1;
  return memberSortingThreeWay(a.bwId, b.bwId);
}

// Reorders `items` in place by the permutation `order` (order[i] = index of the item that goes to
// i), following its cycles, so that no second copy of the items is made.
// GCC 12 at -O2 and above takes the moved variant of a tree node for uninitialised (a known false
// positive of its flow analysis); the cycle below writes every slot it reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <typename T>
void memberSortingApply(std::vector<T>& items, std::vector<size_t> order) {
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    T held = std::move(items[start]);
    size_t at = start;
    while (order[at] != start) {
      const size_t from = order[at];
      items[at] = std::move(items[from]);
      order[at] = at;
      at = from;
    }
    items[at] = std::move(held);
    order[at] = at;
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

QString MemberSorting::foldKey(const QString& text) {
  // One pass: trim, lower-case, fold; ASCII letters (most names) take the short way.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).isSpace()) ++begin;
  while (end > begin && text.at(end - 1).isSpace()) --end;
  QString out;
  out.reserve(end - begin + 2);
  for (qsizetype i = begin; i < end; ++i) {
    char16_t c = text.at(i).unicode();
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      out.append(QChar(c));
      continue;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
      out.append(QString::fromUcs4(&lower, 1));
      ++i;
      continue;
    }
    c = QChar::toLower(c);
    if (c >= 0x0300 && c <= 0x036F) continue;  // combining marks
    switch (c) {
      case u'ß': out.append(QLatin1String("ss")); continue;
      case u'æ': out.append(QLatin1String("ae")); continue;
      case u'œ': out.append(QLatin1String("oe")); continue;
      default: out.append(QChar(memberSortingBaseLetter(c)));
    }
  }
  return out;
}

int MemberSorting::compareGroupNodes(const MemberTreeNode& a, const MemberTreeNode& b) {
  return compareGroupNodesWithKeys(a, foldKey(a.title), b, foldKey(b.title));
}

int MemberSorting::comparePersons(const PersonSummaryModel& a, const PersonSummaryModel& b) {
  return comparePersonsWithKeys(a, foldKey(a.lastName), foldKey(a.firstName), b, foldKey(b.lastName),
                                foldKey(b.firstName));
}

void MemberSorting::sortGroupNodes(std::vector<MemberTreeNode>& nodes) {
  // Sorts small keys (rank, folded title, id, position) instead of the nodes themselves.
  struct Key {
    int rank;
    QString title;
    int64_t id;
    size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const int rank = memberSortingTypeRank(nodes[i].type);
    keys.push_back({rank, rank == 0 ? QString() : foldKey(nodes[i].title), nodes[i].id, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank != 0) {
      if (const int c = a.title.compare(b.title); c != 0) return c < 0;
    }
    if (a.id != b.id) return a.id < b.id;
    return a.index < b.index;  // equal nodes keep their order
  });
  std::vector<size_t> order;
  order.reserve(keys.size());
  for (const auto& key : keys) order.push_back(key.index);
  memberSortingApply(nodes, std::move(order));
}

void MemberSorting::sortPersons(std::vector<PersonSummaryModel>& persons) {
  std::vector<std::pair<QString, QString>> keys;
  keys.reserve(persons.size());
  for (const auto& person : persons) keys.emplace_back(foldKey(person.lastName), foldKey(person.firstName));
  std::vector<size_t> order(persons.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
    return comparePersonsWithKeys(persons[i], keys[i].first, keys[i].second, persons[j], keys[j].first,
                                  keys[j].second) < 0;
  });
  memberSortingApply(persons, std::move(order));
}

}  // namespace velmora
