/*
 * Checks that the members module boots through its module core. It loads group headers and folders
 * from a fake backend and builds the tenant's group tree. The fixture installs the members core
 * before each test and removes it after, so membersBootstrapProvider reaches the members
 * bootstrap. boot starts the tenant's provider and pumps events until it leaves loading.
 * listenErrors collects the messages from the error bus. A failed query still lets the boot
 * finish. The failure goes to the error bus and to moduleLoadFailureProvider, and the tree is
 * built from what did load.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "modules/members/member_app.h"

#include <gtest/gtest.h>

#include "app/app_modules.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/session_scope_fixture.h"
#include "core/utils/localized_text.h"
#include "modules/members/state/group_folder_notifier.h"
#include "modules/members/state/group_header_notifier.h"
#include "modules/members/state/members_provider.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

class MembersBootstrapTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    // Without the installed list, ModuleBootstraps has no members entry, and the boot provider
    // would not reach the members code.
    installModuleCores({membersModuleCore()});
  }
  void TearDown() override {
    // The list is removed before the session scope is torn down, the reverse of SetUp.
    uninstallModuleCores();
    SessionScopeFixture::TearDown();
  }
  // Runs the members boot provider of the tenant to its end.
  platform::AsyncValue<bool> boot(int64_t tenantId) {
    (void)scope().read(membersBootstrapProvider(tenantId));
    // The pump's result is ignored. If ten seconds pass, the still-loading value is returned and
    // the caller's hasValue check fails.
    pumpUntil([&] { return !scope().read(membersBootstrapProvider(tenantId)).isLoading(); }, 10000);
    return scope().read(membersBootstrapProvider(tenantId));
  }
  std::vector<QString> errors;
  platform::ProviderSubscription listenErrors() {
    return scope().listen(errorBusProvider, [this](const std::optional<ErrorEvent>*,
                                                   const std::optional<ErrorEvent>& next) {
      // Only non-empty events are recorded, so clearing the bus adds no entry. The returned
      // subscription has to be held for the events to be collected.
      if (next) errors.push_back(next->message);
    });
  }
};

TEST_F(MembersBootstrapTest, TheModuleListStartsTheMembersModuleThroughItsCore) {
  const ModuleList modules = appModules();
  // The module is found by its descriptor key. The last check passes because SetUp installed this
  // same core.
  const ModuleDescriptor* members = findModule(modules, QStringLiteral("personendaten"));
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(members->core.bootModule, BootModule::members);
  EXPECT_TRUE(static_cast<bool>(members->core.bootstrap));
  EXPECT_TRUE(static_cast<bool>(ModuleBootstraps::get(BootModule::members)));
}

TEST_F(MembersBootstrapTest, BootstrapLoadsTheGroupsAndBuildsTheTree) {
  signIn();
  auto subscription = listenErrors();
  const auto booted = boot(101);
  ASSERT_TRUE(booted.hasValue()) << "bootstrap did not finish";
  EXPECT_TRUE(errors.empty());

  // Thirteen headers and six folders come from the fake backend's data for tenant 101.
  EXPECT_EQ(scope().read(groupHeaderNotifierProvider).size(), 13u);
  EXPECT_EQ(scope().read(groupFolderNotifierProvider).size(), 6u);
  const auto tree = scope().read(memberGroupTreeProvider(101));
  ASSERT_TRUE(tree.hasValue());
  const MemberGroupTree& groups = *tree.valueOrNull();
  EXPECT_TRUE(groups.orphans().empty());
  EXPECT_EQ(groups.node({106, MembersTreeNodeTypes::groupHeader}), nullptr);  // rule-based
  // The person root opens on its first child, the folder "Jugend", with its two groups.
  const auto selected = groups.defaultSelection();
  ASSERT_TRUE(selected.has_value());
  EXPECT_EQ(groups.node(*selected)->title, QStringLiteral("Jugend"));
  EXPECT_EQ(groups.groupHeaderIdsOf(*selected), (std::vector<int64_t>{104, 103}));

  // The boot ran once: the tree queries went out once each.
  size_t headerCalls = 0;
  // Exactly one group-header query shows that reading the tree did not start a second boot.
  for (const auto& call : backend().calls())
    if (call.action() == communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT) ++headerCalls;
  EXPECT_EQ(headerCalls, 1u);
}

TEST_F(MembersBootstrapTest, AFailedQueryIsShownAndNotedAsTheLoadFailure) {
  signIn();
  auto subscription = listenErrors();
  fake::ActionFault unavailable;
  // The fault answers the header query once, with SYSTEM_UNAVAILABLE on item 0. The boot still
  // ends with a value rather than an error.
  unavailable.errorItems = {fake::ErrorItem{.position = 0, .code = communicator::SYSTEM_UNAVAILABLE, .message = "down"}};
  unavailable.times = 1;
  backend().faults().setActionFault(communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT, unavailable);
  ASSERT_TRUE(boot(101).hasValue());

  const AppLocalizations& l10n = *scope().read(appLocalizationsProvider);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], localizedText(l10n, QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                                     QStringLiteral("The group headers could not be loaded."),
                                     QStringLiteral("Les en-têtes de groupe n’ont pas pu être chargés."),
                                     QStringLiteral("Non è stato possibile caricare le intestazioni dei gruppi.")));
  EXPECT_TRUE(scope().read(groupHeaderNotifierProvider).empty());
  const auto loaded = scope().read(memberGroupTreeProvider(101));
  ASSERT_TRUE(loaded.hasValue());
  const MemberGroupTree& tree = *loaded.valueOrNull();
  // Folders only: the person root's folders are there, no group is.
  EXPECT_EQ(tree.size(), 2u + 6u);
  EXPECT_TRUE(tree.groupHeaderIdsOf({2, MembersTreeNodeTypes::groupFolderRoot}).empty());
  // The views say the groups could not be loaded, not that there are none.
  EXPECT_EQ(scope().read(moduleLoadFailureProvider(BootModule::members)(101)),
            QStringList{QStringLiteral("groupHeaders")});
}

}  // namespace
}  // namespace velmora::test
