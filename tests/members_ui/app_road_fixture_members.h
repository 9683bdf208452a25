#pragma once
// The whole application signed in against the fake backend, on the members tab.

#include <QWidget>

#include "app/app_road_fixture.h"
#include "core/shell/main_shell.h"

namespace velmora::test {

class MembersAppFixture : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  // Opens the application and selects the members tab.
  void openMembers() {
    ASSERT_TRUE(openAppOnTab(AppTabId::members));
    tenant_ = *shell()->activeTenantId();
  }

  int64_t tenant() const { return tenant_; }

  template <typename W>
  W* shownMembers(const QString& name) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

  int64_t tenant_ = 0;
};

}  // namespace velmora::test
