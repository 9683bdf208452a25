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

// Reorders `items` by the permutation `order` (order[i] = index of the item that goes to i).
template <typename T>
void memberSortingApply(std::vector<T>& items, const std::vector<size_t>& order) {
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (size_t index : order) sorted.push_back(std::move(items[index]));
  items = std::move(sorted);
}

}  // namespace

QString MemberSorting::foldKey(const QString& text) {
  const QString lower = text.trimmed().toLower();
  QString out;
  out.reserve(lower.size() + 2);
  for (QChar ch : lower) {
    const char16_t c = ch.unicode();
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
  std::vector<QString> keys;
  keys.reserve(nodes.size());
  for (const auto& node : nodes) keys.push_back(foldKey(node.title));
  std::vector<size_t> order(nodes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
    return compareGroupNodesWithKeys(nodes[i], keys[i], nodes[j], keys[j]) < 0;
  });
  memberSortingApply(nodes, order);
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
  memberSortingApply(persons, order);
}

}  // namespace velmora
