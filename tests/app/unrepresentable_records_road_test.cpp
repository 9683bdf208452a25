// A record the client cannot represent (dates at the ends of what the wire carries) among the
// others of a list, on the whole application against the fake backend: each module's list shows
// the others, no load failure, and the record left out is logged once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <limits>

#include "app/app_road_fixture.h"
#include "core/diagnostic/debug_log_model.h"
#include "core/logging/app_logger.h"
#include "core/shell/main_shell.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/members/presentation/drawer/members_drawer.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "testing/fake_backend/call_recorder.h"

namespace velmora::test {
namespace {

constexpr int64_t kTenant = 101;
const QString kEarliest = QStringLiteral("-8640000000000000");
const QString kLargest = QString::number(std::numeric_limits<qint64>::max());

// One list per case: the record planted, the tab and node where the user finds the list, and how
// many records the list then shows.
struct UnrepresentableCase {
  const char* name;
  AppTabId tab;
  QString collection;
  QJsonObject record;
  QString node;
  qsizetype shownCount;  // the list's other records
  communicator::ProtoAction listQuery;
};

class UnrepresentableRecordsRoad : public AppRoadFixture,
                                   public ::testing::WithParamInterface<UnrepresentableCase> {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    AppRoadFixture::TearDown();
  }

  void append(const QString& collection, const QJsonObject& record) {
    QJsonArray records = backend().store().records(kTenant, collection);
    records.append(record);
    backend().store().put(kTenant, collection, records);
  }
  // The person joins the demo parish's church choir.
  void joinChoir(int64_t bwId) {
    QJsonArray groups = backend().store().records(kTenant, QStringLiteral("memberGroupMembers"));
    for (auto&& entry : groups) {
      QJsonObject group = entry.toObject();
      if (group.value(QStringLiteral("groupHeaderId")).toInt() != 100) continue;
      QJsonArray ids = group.value(QStringLiteral("bwIds")).toArray();
      ids.append(static_cast<qint64>(bwId));
      group.insert(QStringLiteral("bwIds"), ids);
      entry = group;
    }
    backend().store().put(kTenant, QStringLiteral("memberGroupMembers"), groups);
  }

  template <typename W>
  W* shown(const QString& name) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  SuperTreeView* tree() const {
    if (GetParam().tab == AppTabId::documents) {
      auto* drawer = shown<DocumentDrawer>(QStringLiteral("document_drawer_view"));
      return drawer ? drawer->treeView() : nullptr;
    }
    auto* drawer = shown<MembersDrawer>(QStringLiteral("member_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  // The titles the tab's list shows, empty while it shows none.
  QStringList shownTitles() const {
    QStringList titles;
    if (GetParam().tab == AppTabId::documents) {
      auto* view = shown<DocumentResultView>(QStringLiteral("document_result_view"));
      if (view && view->resultView()->isVisible())
        for (const ResultDocumentModel& item : view->resultView()->shownItems()) titles << item.title;
    } else {
      auto* view = shown<MembersResultView>(QStringLiteral("members_result_view"));
      if (view && view->resultView()->isVisible())
        for (const auto& item : view->resultView()->shownItems()) titles << item.title;
    }
    return titles;
  }

  QModelIndex row(const QString& title, const QModelIndex& parent = {}) const {
    SuperTreeModel* model = tree() ? tree()->treeModel() : nullptr;
    if (!model) return {};
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex index = model->index(r, 0, parent);
      if (const SuperTreeNode* node = model->nodeAt(index); node && node->title == title) return index;
      if (const QModelIndex below = row(title, index); below.isValid()) return below;
    }
    return {};
  }
  // Opens the nodes above the row and clicks it, as the user selects a node.
  void clickRow(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return row(title).isValid(); }, 15000)) << title.toStdString();
    std::vector<SuperNodeKey> above;
    for (QModelIndex up = row(title).parent(); up.isValid(); up = up.parent())
      above.push_back(tree()->treeModel()->nodeAt(up)->key());
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      const SuperTreeNode* node = tree()->treeController()->nodePtr(*it);
      if (node && !node->isExpanded) tree()->treeController()->toggleExpanded(*it);
    }
    ASSERT_TRUE(pumpUntil([&] { return !tree()->visualRect(row(title)).isEmpty(); }));
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(row(title)).center());
  }
};

TEST_P(UnrepresentableRecordsRoad, TheListShowsItsOtherRecordsAndLogsTheOneLeftOut) {
  const UnrepresentableCase& c = GetParam();
  append(c.collection, c.record);
  if (c.tab == AppTabId::members) joinChoir(9100);
  ASSERT_TRUE(openAppOnTab(c.tab));
  ASSERT_EQ(shell()->activeTenantId(), std::optional<int64_t>(kTenant));
  QStringList skipped;
  AppLogger::attachDebugSink(this, [&](const DebugLogEntry& entry) {
    if (entry.message.contains(QStringLiteral("übersprungen"))) skipped << entry.source;
  });
  clickRow(c.node);
  ASSERT_TRUE(pumpUntil([&] { return shownTitles().size() == c.shownCount; }, 15000))
      << shownTitles().join('|').toStdString();
  for (const QString& title : shownTitles()) EXPECT_FALSE(title.contains(QStringLiteral("Ausserhalb")));
  // Logged once for each answer that carried it.
  EXPECT_FALSE(skipped.isEmpty());
  EXPECT_LE(static_cast<std::size_t>(skipped.size()),
            backend().recorder().callsWithAction(c.listQuery).size())
      << skipped.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnrepresentableRecordsRoad,
    ::testing::Values(UnrepresentableCase{"DocumentsOfAFolder", AppTabId::documents,
                                          QStringLiteral("documents"),
                                          QJsonObject{{"id", 9100},
                                                      {"name", "Ausserhalb der Zeit"},
                                                      {"ending", "pdf"},
                                                      {"folderId", 2},
                                                      {"documentTenantId", 101},
                                                      {"type", "application/pdf"},
                                                      {"createdDate", kEarliest},
                                                      {"createdUserId", 1},
                                                      {"createdUserName", "Anna Muster"},
                                                      {"pdf", true},
                                                      {"changedDate", kLargest},
                                                      {"changedUserId", 1}},
                                          QStringLiteral("Protokolle"), 1,
                                          communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
                      UnrepresentableCase{"MembersOfAGroup", AppTabId::members,
                                          QStringLiteral("memberPersons"),
                                          QJsonObject{{"bwId", 9100},
                                                      {"firstName", "Ausserhalb"},
                                                      {"lastName", "der Zeit"},
                                                      {"keyIdHh", 5001},
                                                      {"gender", 1},
                                                      {"birthDateTs", kLargest}},
                                          QStringLiteral("Kirchenchor St. Martin"), 8,
                                          communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER}),
    [](const ::testing::TestParamInfo<UnrepresentableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
