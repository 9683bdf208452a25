#pragma once
// The whole application signed in against the fake backend, on the work-time tab of the first
// parish, with "now" on a virtual clock (Wednesday 26 March 2025, 10:00 in Zurich, a day with
// required hours and one absence entry in the demo data).

#include <QAbstractButton>
#include <QCheckBox>
#include <QWidget>

#include "app/app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/worktime_drawer.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "testing/fake_backend/call_recorder.h"

namespace velmora::test {

inline constexpr int64_t kWorktimeTenant = 101;

class WorktimeAppFixture : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    clock_.setNow(AppTime::parse(QStringLiteral("2025-03-26T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  // Opens the application, makes the first parish active and selects the work-time tab; waits
  // until its start has run.
  void openWorktime() {
    openApp();
    // German, as the demo parish works; dates follow the picked language.
    ASSERT_TRUE(enterTab(kWorktimeTenant, AppTabId::worktime, QLocale(QStringLiteral("de_CH"))));
    ASSERT_TRUE(pumpUntil(
        [&] { return container().read(worktimeBootstrapProvider(kWorktimeTenant)).hasValue(); }, 15000));
  }

  QString location() const { return root_->app()->router()->location(); }

  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  template <typename W>
  W* shownAnywhere(const QString& name = {}) const {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (W* widget : top->findChildren<W*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
  }

  // A visible button with the text, in the window or any dialog.
  QAbstractButton* button(const QString& text) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
    }
    return nullptr;
  }

  SuperTreeView* tree() const {
    auto* drawer = shown<WorkTimeDrawer>(QStringLiteral("worktime_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  QModelIndex treeRow(const QString& title) const {
    SuperTreeModel* model = tree() ? tree()->treeModel() : nullptr;
    if (!model) return {};
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, 0);
      if (const SuperTreeNode* node = model->nodeAt(index); node && node->title == title) return index;
    }
    return {};
  }
  void clickTreeRow(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] {
      return treeRow(title).isValid() && !tree()->visualRect(treeRow(title)).isEmpty();
    })) << title.toStdString();
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(treeRow(title)).center());
  }

  // The opened entry form's work fields set to a total only (no start and end), its total's button
  // ready for a time.
  static void chooseTotalOnly(WorktimeInputContent* form) {
    ASSERT_TRUE(FakeBackendFixture::pumpUntil([&] { return form->workForm()->isVisible(); }));
    auto* mode = form->findChild<QCheckBox*>(QStringLiteral("worktimeInputMode"));
    ASSERT_TRUE(mode);
    if (mode->isVisible() && mode->isChecked()) {
      QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(6, mode->height() / 2));
      ASSERT_TRUE(FakeBackendFixture::pumpUntil([&] { return !mode->isChecked(); }));
    }
    ASSERT_TRUE(FakeBackendFixture::pumpUntil([&] { return form->timeButton(3)->isEnabled(); }));
  }

  int callCount(communicator::ProtoAction action) {
    return static_cast<int>(backend().recorder().callsWithAction(action).size());
  }

  platform::FakeClock clock_;
};

}  // namespace velmora::test
