#pragma once
// The key-management page of a signed-in demo user, hosted in a window of its own over the
// application's real provider container, with the drawer's selection made through its notifier.

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_road_fixture.h"
#include "communicator.pb.h"
#include "core/shell/app_message/app_message_provider.h"
#include "key_management.pb.h"
#include "modules/key_management/presentation/form/form_widgets/grid_section_header.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/state/consumer_binding.h"
#include "wire/any_packing.h"

namespace velmora::test {

// The distributions the application sent to `backend`, in order.
inline std::vector<key_management::ProtoSchluesselausgabe> distributionsSentTo(fake::FakeBackend& backend) {
  std::vector<key_management::ProtoSchluesselausgabe> sent;
  for (const auto& call : backend.recorder().callsWithAction(communicator::KEY_COMMAND_SCHLUESSELAUSGABE))
    if (call.command) sent.push_back(proto::unpack<key_management::ProtoSchluesselausgabe>(call.command->data()));
  return sent;
}

class KeyPageFixture : public AppRoadFixture {
 protected:
  void TearDown() override {
    host_.reset();
    AppRoadFixture::TearDown();
  }

  // Signs the demo user in and shows the page beside the application, `width` wide.
  void openPage(int width = 1400) {
    storeTokensOf(QStringLiteral("anna.muster"));
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId(); }, 15000));
    tenant_ = *shell()->activeTenantId();
    host_ = std::make_unique<QWidget>();
    platform::setProviderContainer(host_.get(), &container());
    auto* layout = new QVBoxLayout(host_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new KeyManagementPage(container(), host_.get());
    layout->addWidget(page_);
    host_->resize(width, 900);
    host_->show();
    ASSERT_TRUE(pumpUntil([&] { return page_->overview() != nullptr; }, 10000));
  }

  KeyManagementDrawerNotifier& drawer() { return container().notifier(keyManagementDrawerProvider(tenant_)); }
  KeyManagementDrawerState drawerState() {
    return *container().read(keyManagementDrawerProvider(tenant_)).valueOrNull();
  }
  KeyModel keySet(int64_t id) {
    for (const KeyModel& k : drawerState().keys)
      if (k.schluesselId == id) return k;
    ADD_FAILURE() << "no key set " << id;
    return {};
  }
  KeyDistribution distribution(int64_t id) {
    for (const KeyDistribution& d : drawerState().distributions)
      if (d.schluesselausgabeId == id) return d;
    ADD_FAILURE() << "no distribution " << id;
    return {};
  }

  // Opens the form on a new distribution of the key set, as the drawer's "new" does.
  KeyDistributionForm* openDraft(int64_t keyId) {
    drawer().selectKey(keySet(keyId));
    drawer().startNewDistributionDraft(KeyManagementDrawerNotifier::newDraftFor(keySet(keyId)));
    EXPECT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
    return page_->form();
  }

  QStringList messages() {
    QStringList texts;
    for (const AppMessage& m : container().read(appMessageBusProvider)) texts.append(m.message);
    return texts;
  }

  std::vector<key_management::ProtoSchluesselausgabe> sentDistributions() {
    return distributionsSentTo(backend());
  }

  static QStringList columnTexts(QAbstractItemView* view, int column) {
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      texts.append(view->model()->index(r, column).data().toString());
    return texts;
  }

  // Types into a field as a person does: a click into it, all of it selected, then the keys.
  static void typeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const QChar ch : text) {
      if (ch.unicode() < 128) {
        QTest::keyClick(field, ch.toLatin1());
      } else {  // a letter from a keyboard layout of its own
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
    }
  }

  std::unique_ptr<QWidget> host_;
  KeyManagementPage* page_ = nullptr;
  int64_t tenant_ = 0;
};

}  // namespace velmora::test
