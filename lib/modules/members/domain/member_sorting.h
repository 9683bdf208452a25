#pragma once

#include <vector>

#include <QString>

#include "modules/members/models/member_tree_node.h"
#include "modules/members/models/person_summary_model.h"

namespace velmora {

// The module's orderings of group-tree nodes and of persons. Names are compared by their folded
// key as plain text, so case and accents do not change the order.
class MemberSorting {
 public:
  // Trimmed, lower-cased, accented letters replaced by their base letter, ß → "ss", æ → "ae",
  // œ → "oe", combining marks (U+0300 to U+036F) removed.
  static QString foldKey(const QString& text);

  // Negative, 0 or positive. By type (roots, folders, groups, then nodes without a type); two
  // roots by id; otherwise by the folded title, then by id.
  static int compareGroupNodes(const MemberTreeNode& a, const MemberTreeNode& b);
  // By the folded last name, the folded first name, then the person's id.
  static int comparePersons(const PersonSummaryModel& a, const PersonSummaryModel& b);

  // Sorts in the order of compareGroupNodes / comparePersons, folding each name once.
  static void sortGroupNodes(std::vector<MemberTreeNode>& nodes);
  static void sortPersons(std::vector<PersonSummaryModel>& persons);
};

}  // namespace velmora
