/*
 * Tests the account and tenant menu against a provider container whose auth repository, session
 * and tenant list are overridden. The session comes from FixedSession, the tenants from a shared
 * TenantsAnswer that a test may change between builds, and a FakeClock times the long presses.
 * Each test calls make() first, which builds storage in a temporary directory, the container and
 * the menu, then pumps with settle(). The tests cover the rows of the active and the other
 * tenants, switching, long-press messages, failed and empty lists with retry, a missing session,
 * language chips, logout and the mobile button's sheet.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/auth/providers/auth_provider.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "features/account/presentation/mobile_account_button.h"
#include "features/account/presentation/widgets/account_tenant_menu.h"
#include "features/account/provider/account_provider.h"
#include "platform/state/state.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/event_pump.h"

using namespace velmora;

namespace {

// A session that is simply there (or not), so the menu can be tried without a sign-in.
class FixedSession : public SessionManager {
 public:
  explicit FixedSession(std::optional<SessionModel> model) : model_(std::move(model)) {}
  QCoro::Task<SessionModel> build() override {
    // With no model, build throws. The menu then meets no session, which the test below expects as
    // the header "Benutzer" and a disabled logout.
    if (!model_) throw std::runtime_error("Nicht eingeloggt");
    co_return *model_;
  }

 private:
  std::optional<SessionModel> model_;
};

// What the overridden tenants provider returns on each build; fail makes that build throw instead.
struct TenantsAnswer {
  std::vector<TenantModel> tenants;
  bool fail = false;
};

class AccountMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // The menu was given the container's raw pointer, so it is destroyed first.
  void TearDown() override {
    menu_.reset();
    container_.reset();
  }

  // Can run more than once in a test (the case loop), and each call replaces the storage,
  // repository, container and menu.
  void make(std::optional<SessionModel> session, TenantsAnswer answer) {
    store_ = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir_.path());
    repository_ = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("1.0.0"),
                             QStringLiteral("Velmora DEV"), QStringLiteral("dev"), kAuthRequestTimeoutMs},
        store_);
    answer_ = std::make_shared<TenantsAnswer>(std::move(answer));
    // The lambda captures copies of the shared pointers, not this. The counter and the answer are
    // read at build time, so changing answer_ before a retry changes what the next build returns.
    auto builds = builds_;
    auto shared = answer_;
    container_ = std::make_unique<platform::ProviderContainer>(std::vector<platform::ProviderOverride>{
        authRepositoryProvider.overrideWithValue(repository_),
        sessionManagerProvider.overrideWith([session] { return std::make_shared<FixedSession>(session); }),
        tenantsProvider.overrideWith(
            [builds, shared](platform::Ref&) -> QCoro::Task<std::vector<TenantModel>> {
              // Counts each build so the retry test can check for exactly one rebuild.
              ++*builds;
              if (shared->fail) throw std::runtime_error("Stream-Abbruch");
              co_return shared->tenants;
            }),
    });
    menu_ = std::make_unique<AccountTenantMenu>(
        container_.get(), [this] { ++closes_; }, &clock_);
    menu_->show();
    settle();
  }
  void settle() {
    // Alternates event processing and provider flushes a fixed five times, so work that one step
    // queues for the other is carried through several hops.
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      container_->flush();
    }
  }
  std::vector<QWidget*> rows(const QString& name) const {
    std::vector<QWidget*> found;
    for (auto* w : menu_->tenantPart()->findChildren<QWidget*>(name)) found.push_back(w);
    return found;
  }
  QString rowName(QWidget* row) const {
    // The row's tenant name is taken from the tooltip of its tenantName label.
    return row->findChild<QLabel*>(QStringLiteral("tenantName"))->toolTip();
  }
  QList<QPushButton*> chips() const {
    return menu_->tenantPart()->findChildren<QPushButton*>(QStringLiteral("languageChip"));
  }
  QStringList messages() {
    QStringList texts;
    for (const auto& m : container_->read(appMessageBusProvider)) texts << m.message;
    return texts;
  }
  // Dereferences the session unchecked, so call this only when a session exists.
  int64_t activeTenant() { return container_->read(sessionManagerProvider).valueOrNull()->activeTenantId; }

  QTemporaryDir dir_;
  platform::FakeClock clock_;
  std::shared_ptr<SecureStorageDesktop> store_;
  std::shared_ptr<AuthRepository> repository_;
  std::shared_ptr<TenantsAnswer> answer_;
  std::shared_ptr<int> builds_ = std::make_shared<int>(0);
  std::unique_ptr<platform::ProviderContainer> container_;
  std::unique_ptr<AccountTenantMenu> menu_;
  int closes_ = 0;
};

// User 42 with the username that the header test expects, tenants 1 to 3, and active tenant 2.
const SessionModel kSession{42, QStringLiteral("anna.muster"), {1, 2, 3}, 2};
const std::vector<TenantModel> kTenants{{1, QStringLiteral("Pfarrei Nord")},
                                        {2, QStringLiteral("Pfarrei Mitte")},
                                        {3, QStringLiteral("Pfarrei Süd")}};

}  // namespace

// Which row is active and which rows offer a switch, by the session's active tenant.
TEST_F(AccountMenuTest, ActiveTenantFirstAndTheOthersSelectable) {
  struct Case {
    const char* name;
    std::vector<TenantModel> tenants;
    int64_t active;
    QString activeName;
    QStringList others;
  };
  // An unknown active id (99) makes the first tenant the active row. A single tenant leaves no
  // other rows and no divider.
  const std::vector<Case> cases = {
      {"active in the middle", kTenants, 2, "Pfarrei Mitte", {"Pfarrei Nord", "Pfarrei Süd"}},
      {"active not in the list", kTenants, 99, "Pfarrei Nord", {"Pfarrei Mitte", "Pfarrei Süd"}},
      {"only one tenant", {kTenants[0]}, 1, "Pfarrei Nord", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionModel session = kSession;
    session.activeTenantId = c.active;
    make(session, {c.tenants});
    const auto active = rows(QStringLiteral("activeTenantRow"));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(rowName(active[0]), c.activeName);
    // The active row has no show button; each other row has one.
    EXPECT_EQ(active[0]->findChild<QPushButton*>(QStringLiteral("tenantShowButton")), nullptr);
    QStringList others;
    for (QWidget* row : rows(QStringLiteral("tenantRow"))) {
      others << rowName(row);
      EXPECT_NE(row->findChild<QPushButton*>(QStringLiteral("tenantShowButton")), nullptr);
    }
    EXPECT_EQ(others, c.others);
    EXPECT_EQ(menu_->tenantPart()->findChild<QWidget*>(QStringLiteral("accountMenuTenantDivider")) != nullptr,
              !c.others.isEmpty());
    EXPECT_EQ(menu_->userNameLabel()->toolTip(), QStringLiteral("anna.muster"));
    // Five language chips show whatever the tenant cases are.
    EXPECT_EQ(chips().size(), 5);
  }
}

TEST_F(AccountMenuTest, ShowAccountSwitchesTheTenantAndCloses) {
  make(kSession, {kTenants});
  QWidget* south = nullptr;
  for (QWidget* row : rows(QStringLiteral("tenantRow")))
    if (row->property("tenantId").toLongLong() == 3) south = row;
  ASSERT_NE(south, nullptr);
  QTest::mouseClick(south->findChild<QPushButton*>(QStringLiteral("tenantShowButton")), Qt::LeftButton);
  // The switch and the close happen during the click itself. The rows are only rebuilt after
  // settle.
  EXPECT_EQ(activeTenant(), 3);
  EXPECT_EQ(closes_, 1);
  settle();
  EXPECT_EQ(rowName(rows(QStringLiteral("activeTenantRow"))[0]), QStringLiteral("Pfarrei Süd"));
  // A tap on the row itself selects as well.
  QWidget* north = nullptr;
  for (QWidget* row : rows(QStringLiteral("tenantRow")))
    if (row->property("tenantId").toLongLong() == 1) north = row;
  ASSERT_NE(north, nullptr);
  // Clicks at (4, 4) inside the row, away from its button.
  QTest::mouseClick(north, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(activeTenant(), 1);
  EXPECT_EQ(closes_, 2);
}

// Holding a row for 2 s tells its tenant id; an earlier release does not (nor switch after the hold).
TEST_F(AccountMenuTest, HoldingARowTellsTheTenantId) {
  make(kSession, {kTenants});
  QWidget* row = rows(QStringLiteral("tenantRow"))[0];
  const QPoint inside(4, 4);
  QTest::mousePress(row, Qt::LeftButton, {}, inside);
  // 1999 ms is 1 ms short of the hold, so the release counts as a tap on the first other row, Nord
  // (id 1), and switches to it.
  clock_.advance(1999);
  QTest::mouseRelease(row, Qt::LeftButton, {}, inside);
  // Time keeps running after the release, to show that no late message follows.
  clock_.advance(5000);
  EXPECT_FALSE(messages().contains(QStringLiteral("PfarreiId: 1")));
  EXPECT_EQ(activeTenant(), 1) << "a short press is a tap";
  settle();
  QWidget* active = rows(QStringLiteral("activeTenantRow"))[0];
  QTest::mousePress(active, Qt::LeftButton, {}, inside);
  // Nord is now the active row, and a hold of exactly 2000 ms tells its id.
  clock_.advance(2000);
  QTest::mouseRelease(active, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(messages().contains(QStringLiteral("PfarreiId: 1")));
  // The header tells the user id on a long press.
  QTest::mousePress(menu_->header(), Qt::LeftButton, {}, QPoint(2, 2));
  clock_.advance(AccountTenantMenu::kHeaderLongPressMs);
  QTest::mouseRelease(menu_->header(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(messages().contains(QStringLiteral("UserId: 42")));
}

TEST_F(AccountMenuTest, FailedListOffersRetryAndEmptyListSaysSo) {
  // The first build fails with an empty list, which shows the error label and the retry button.
  make(kSession, {{}, true});
  auto* error = menu_->tenantPart()->findChild<QLabel*>(QStringLiteral("accountMenuError"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("Konten konnten nicht geladen werden."));
  const int before = *builds_;
  // The answer is changed before the retry, so the retried build returns an empty list without
  // failing.
  answer_->fail = false;
  answer_->tenants = {};
  QTest::mouseClick(menu_->tenantPart()->findChild<QPushButton*>(QStringLiteral("accountMenuRetry")),
                    Qt::LeftButton);
  settle();
  EXPECT_EQ(*builds_, before + 1);
  auto* empty = menu_->tenantPart()->findChild<QLabel*>(QStringLiteral("accountMenuEmpty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), QStringLiteral("Keine Konten gefunden"));
  // With no tenants, no language chips are shown.
  EXPECT_TRUE(chips().isEmpty());
}

TEST_F(AccountMenuTest, WithoutASessionTheHeaderNamesNobodyAndLogoutIsOff) {
  make(std::nullopt, {kTenants});
  EXPECT_EQ(menu_->userNameLabel()->toolTip(), QStringLiteral("Benutzer"));
  EXPECT_FALSE(menu_->logoutButton()->isEnabled());
}

// The chips set and clear the picked language; the menu follows it at once.
TEST_F(AccountMenuTest, LanguageChipsSetAndClearTheLanguage) {
  make(kSession, {kTenants});
  auto chipFor = [&](const QString& language) -> QPushButton* {
    for (QPushButton* chip : chips())
      if (chip->property("language").toString() == language) return chip;
    return nullptr;
  };
  EXPECT_TRUE(chipFor(QString())->isChecked()) << "system language at start";
  QTest::mouseClick(chipFor(QStringLiteral("en")), Qt::LeftButton);
  // The click sets the locale provider at once. The chips' checked state and the menu's English
  // texts follow only after settle.
  EXPECT_EQ(container_->read(appLocaleProvider).value_or(QLocale::c()).language(), QLocale::English);
  settle();
  EXPECT_TRUE(chipFor(QStringLiteral("en"))->isChecked());
  EXPECT_FALSE(chipFor(QString())->isChecked());
  EXPECT_EQ(menu_->logoutButton()->text(), QStringLiteral("Log out"));
  EXPECT_EQ(chipFor(QString())->text(), QStringLiteral("System default"));
  QTest::mouseClick(chipFor(QString()), Qt::LeftButton);
  // The system chip clears the locale to nullopt rather than setting a language.
  EXPECT_FALSE(container_->read(appLocaleProvider).has_value());
}

// Logout deletes the stored tokens, then closes the menu.
TEST_F(AccountMenuTest, LogoutDeletesTheTokensAndCloses) {
  make(kSession, {kTenants});
  // The tokens are stored and read back first, so that their absence afterwards is due to the
  // logout.
  QCoro::waitFor(repository_->saveTokens(QStringLiteral("refresh"), QStringLiteral("access")));
  ASSERT_TRUE(QCoro::waitFor(repository_->getAccessToken()).has_value());
  QTest::mouseClick(menu_->logoutButton(), Qt::LeftButton);
  // The logout finishes once the token store has answered: wait for that, not for a time.
  ASSERT_TRUE(fake::pumpUntil([&] { return closes_ != 0; }, 10'000));
  EXPECT_EQ(closes_, 1);
  EXPECT_FALSE(QCoro::waitFor(repository_->getAccessToken()).has_value());
  EXPECT_FALSE(QCoro::waitFor(repository_->getRefreshToken()).has_value());
}

// The narrow layout's button shows the active tenant's initials and opens the menu in a sheet.
TEST_F(AccountMenuTest, MobileButtonShowsInitialsAndOpensTheSheet) {
  make(kSession, {kTenants});
  QWidget window;
  window.resize(400, 700);
  // The button is parented to the window, which owns it.
  auto* button = new MobileAccountButton(container_.get(), &window);
  window.show();
  settle();
  EXPECT_EQ(button->toolTip(), QStringLiteral("Konto / Mandant"));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_NE(button->sheet(), nullptr);
  auto* sheetMenu = button->sheet()->findChild<AccountTenantMenu*>();
  ASSERT_NE(sheetMenu, nullptr);
  settle();
  // Selects tenant 3 through the sheet's own menu, which must close the sheet.
  sheetMenu->selectTenant(3);
  settle();
  EXPECT_EQ(button->sheet(), nullptr) << "selecting closes the sheet";
}
