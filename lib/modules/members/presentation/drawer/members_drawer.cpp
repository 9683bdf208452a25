/*
 * Builds the members drawer and the module's two command bars as widgets that rebuild through a
 * ConsumerBinding whenever a provider they watch changes. The drawer's refresh checks in a fixed
 * order: no active tenant or a loading drawer state shows the busy view, a failed state or a
 * recorded module load failure shows the failure with a retry, and otherwise the tenant's tree
 * controller is attached and the tree is shown. A click in the tree goes through the controller's
 * selectedNodeChanged signal into the tenant's MembersDrawerNotifier and clears the search box.
 * Each command bar shows a spinner until a tenant is active, then one button.
 */
#include "modules/members/presentation/drawer/members_drawer.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/results/search_box_link.h"
#include "core/results/search_family_key.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"
#include "shared/controls/super_treeview/super_treeview.h"

namespace velmora {

namespace {

// The tenant comes only from a session that has loaded without error; an id of 0 counts as no
// tenant. Because it uses watch, the caller's binding runs again when the session changes.
std::optional<int64_t> membersActiveTenant(platform::ConsumerBinding& binding) {
  const auto session = binding.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  if (!value || session.hasError() || value->activeTenantId == 0) return std::nullopt;
  return value->activeTenantId;
}

// A command bar with one action that does nothing yet, rebuilt on a language change.
class MembersCommandBar : public QWidget {
 public:
  // binding_ is declared last, so it is constructed after the other fields; its callback still
  // must not run before layout_ exists, which is why the rebuild waits until the end of the body.
  MembersCommandBar(platform::ProviderContainer* container, CommandBarKey key, char32_t icon, bool drawer,
                    QWidget* parent)
      : QWidget(parent),
        key_(key),
        icon_(icon),
        drawer_(drawer),
        binding_(
            this, [this] { refresh(); }, container) {
    setObjectName(drawer ? QStringLiteral("membersDrawerCommandBar")
                         : QStringLiteral("membersMainCommandBar"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    binding_.rebuild();
  }
  // controller_ is a QPointer, so it is null here if the controller was already destroyed.
  ~MembersCommandBar() override {
    if (controller_) controller_->dispose();
  }

 private:
  // Runs on every change of the language or the session: the old content and controller are
  // dropped first, so at most one controller is alive at a time.
  void refresh() {
    const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
    const bool hasTenant = membersActiveTenant(binding_).has_value();
    // deleteLater removes the old content after the current event rather than at once.
    if (content_) content_->deleteLater();
    if (controller_) controller_->dispose();
    controller_ = nullptr;
    // Without a tenant the bar holds only an 18-pixel spinner, centred, and no controller.
    if (!hasTenant) {
      content_ = new CircularProgressIndicator(18, this);
      layout_->addWidget(content_, 0, Qt::AlignCenter);
      return;
    }
    controller_ = new SuperCommandBarController(this);
    SuperCommandbarAction action;
    action.key = key_;
    action.icon = icon_;
    // One class serves both bars; drawer_ picks the group label for the drawer and the person
    // label for the page.
    action.label = drawer_ ? l10n->membersNewGroup() : l10n->membersNewPerson();
    action.type = CommandBarActionType::button;
    action.section = CommandBarSectionAlignment::left;
    action.priority = CommandBarPriority::neverOverflow;
    action.importance = 1000;
    action.order = 1;
    action.showTextOnCommandbar = true;
    action.showIconOnCommandbar = true;
    controller_->setActions({makeCommandBarAction(action)});
    // The command bar is given the controller and wrapped in the template, which is parented to
    // this widget.
    content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller_), this);
    layout_->addWidget(content_);
  }

  CommandBarKey key_;
  char32_t icon_;
  bool drawer_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<SuperCommandBarController> controller_;
  platform::ConsumerBinding binding_;
};

}  // namespace

QWidget* createMembersDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent) {
  return new MembersCommandBar(container, MembersDrawerCommandKey::addGroup, 0xF7C5, true, parent);
}

QWidget* createMembersMainCommandBar(platform::ProviderContainer* container, QWidget* parent) {
  return new MembersCommandBar(container, MembersMainCommandKey::addPerson, 0xF0067, false, parent);
}

// tree_ comes from TreeDrawer; the first refresh runs only after checkboxes are turned off.
MembersDrawer::MembersDrawer(platform::ProviderContainer* container, QWidget* parent)
    : TreeDrawer(QStringLiteral("membersTree"), QStringLiteral("membersDrawerMessage"), parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("member_drawer_view"));
  tree_->setShowCheckboxes(false);
  binding_.rebuild();
}

// The retry captures a TenantScope rather than this widget, so a click reloads the groups of the
// tenant that failed; reloadMemberGroups does nothing once the scope's container is gone.
void MembersDrawer::showLoadFailure(int64_t tenantId) {
  const AppLocalizations& l10n = *binding_.read(appLocalizationsProvider);
  showFailure(localizedText(l10n, QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden."),
                            QStringLiteral("Member management could not be loaded."),
                            QStringLiteral("La gestion des membres n’a pas pu être chargée."),
                            QStringLiteral("Non è stato possibile caricare la gestione dei membri.")),
              l10n.loadRetry(),
              [scope = TenantScope(container_, tenantId)] { reloadMemberGroups(scope); });
}

void MembersDrawer::refresh() {
  const std::optional<int64_t> tenant = membersActiveTenant(binding_);
  if (!tenant) {
    showBusy();
    return;
  }
  // Watching the tenant's drawer state makes this refresh run again on each new selection or
  // rebuilt tree.
  const auto drawer = binding_.watch(membersDrawerProvider(*tenant));
  if (drawer.isLoading()) {
    showBusy();
    return;
  }
  const MembersDrawerState* value = drawer.valueOrNull();
  if (drawer.hasError() || !value) {
    showLoadFailure(*tenant);
    return;
  }
  // A members load failure recorded for this tenant shows the failure even when the drawer state
  // itself has loaded.
  if (!binding_.watch(moduleLoadFailureProvider(BootModule::members)(*tenant)).isEmpty()) {
    showLoadFailure(*tenant);
    return;
  }
  // setSelectedNode copies the state and keeps its controller pointer, so a mere selection change
  // skips this block; only a rebuilt tree brings a new controller and a new connection.
  if (shownController_ != value->controller) {
    // The selection reaches the drawer's state through the controller's signal: the controller
    // belongs to this tenant, and any number of views may show it (a page frame built again
    // keeps the old one until the end of the turn).
    if (shownController_) disconnect(shownController_.get(), nullptr, this, nullptr);
    // Holding the shared_ptr keeps the controller alive for as long as the tree shows it, even
    // after the drawer state has replaced it.
    shownController_ = value->controller;
    tree_->setTreeController(shownController_.get());
    // The lambda captures copies of the tenant, container and controller, so it does not depend on
    // the drawer state it was built from.
    const int64_t tenantId = *tenant;
    platform::ProviderContainer* container = container_;
    SuperTreeviewController* controller = shownController_.get();
    // The controller is the sender, so Qt drops this connection when the controller is destroyed.
    connect(controller, &SuperTreeviewController::selectedNodeChanged, this,
            [this, container, tenantId, controller] {
              const std::optional<SuperTreeNode> node = controller->selectedNode();
              if (!node) return;
              try {
                // The title passes along with the node so the member list can show it.
                container->notifier(membersDrawerProvider(tenantId)).setSelectedNode(*node, node->title);
              } catch (...) {
                // The drawer's state went away meanwhile.
              }
              // The list shows the chosen group, no longer the hits of a search.
              clearSearchBox(*container, SearchFamilyKey::fromContext(this), tenantId);
            });
  }
  // Reached only with a tenant, a loaded drawer state and no recorded failure.
  showTree();
}

}  // namespace velmora
