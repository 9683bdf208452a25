// The member detail beside the drawer and the list, in a 1280 × 820 window and at the window's
// minimum width, in both themes: the household and person fields fit their area across, so no
// horizontal scroll bar shows and no field (PLZ/Ort, Vorname, ...) is cut at the right.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>

#include "app/app_start.h"
#include "app_road_fixture_members.h"
#include "core/providers/theme_provider.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/members/presentation/widgets/field_grid_builder.h"
#include "platform/router/router.h"
#include "support/screen_measures.h"
#include "support/screenshots.h"

using namespace velmora;

namespace {

class MembersDetailFitRoad : public test::MembersAppFixture {};

// The captions of the fields of a grid that do not lie wholly inside the grid's visible area
// across, and a note when the grid shows a horizontal scroll bar.
QStringList cutFields(FieldGridBuilder* grid) {
  QStringList cut;
  if (grid->horizontalScrollBar()->isVisible()) cut << QStringLiteral("(horizontal scroll bar)");
  const QRect shown = grid->viewport()->rect();
  for (QWidget* field : grid->widget()->findChildren<QWidget*>(QStringLiteral("memberFieldBox"))) {
    const QRect at = test::rectIn(field, grid->viewport());
    if (at.left() >= shown.left() && at.right() <= shown.right()) continue;
    auto* caption = field->findChild<QLabel*>(QStringLiteral("memberFieldLabel"));
    cut << (caption ? caption->text() : field->parentWidget()->objectName());
  }
  return cut;
}

}  // namespace

TEST_F(MembersDetailFitRoad, TheDetailsFieldsFitAcrossWithoutAHorizontalScrollBar) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return members->resultView()->rowCount() > 0; }, 10000));
  const PersonSummaryModel person = members->resultView()->shownItems().front().model;
  root_->app()->router()->go(QStringLiteral("/members/%1?tenantId=%2").arg(person.bwId).arg(tenant()));
  ASSERT_TRUE(pumpUntil([&] {
    auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
    return detail && detail->personId() == person.bwId && detail->tabBar();
  }, 10000));

  for (const int width : {1280, WindowOptions::kMinWidth}) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      const QString name = QStringLiteral("%1-%2").arg(width).arg(mode == ThemeMode::dark ? "dark" : "light");
      SCOPED_TRACE(name.toStdString());
      window_->resize(width, 820);
      container().notifier(themeControllerProvider).setMode(mode);
      container().flush();
      // Both grids are shown and laid out for the window's width.
      FieldGridBuilder* household = nullptr;
      FieldGridBuilder* personal = nullptr;
      ASSERT_TRUE(pumpUntil([&] {
        household = shownMembers<FieldGridBuilder>(QStringLiteral("membersFamilyGrid"));
        personal = shownMembers<FieldGridBuilder>(QStringLiteral("person_%1").arg(person.bwId));
        return household && personal && window_->width() == width;
      }, 10000));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      test::saveScreenshot(window_.get(), QStringLiteral("members-detail-fit-") + name);
      ASSERT_FALSE(household->widget()->findChildren<QWidget*>(QStringLiteral("memberFieldBox")).isEmpty());
      ASSERT_FALSE(personal->widget()->findChildren<QWidget*>(QStringLiteral("memberFieldBox")).isEmpty());
      EXPECT_EQ(cutFields(household).join(QStringLiteral(", ")).toStdString(), "") << "household fields";
      EXPECT_EQ(cutFields(personal).join(QStringLiteral(", ")).toStdString(), "") << "person fields";
      // The grids themselves lie inside the window.
      EXPECT_TRUE(window_->rect().contains(test::rectIn(household, window_.get())));
      EXPECT_TRUE(window_->rect().contains(test::rectIn(personal, window_.get())));
    }
  }
}
