/*
 * Provides the key-management command bars: providers that build SuperCommandBarController
 * instances with their buttons, and two widgets that show a controller. Each widget's
 * ConsumerBinding calls refresh when a watched provider changes. refresh rebuilds the shown bar
 * only when the provider hands out a different controller, as the drawer provider does after a
 * language change. The main bar also relabels its actions from the language and the drawer
 * selection. It rebuilds its view-mode switch whenever the language, the tenant or the switch's
 * enabled state changes.
 */
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"

#include <QHBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/key_management_view_support.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/state/scope_handle.h"
#include "shared/components/mode_switch.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"
#include "shared/dialogs/unsaved_changes_guard.h"

namespace velmora {

namespace {

using KmKey = KeyManagementCommandKey;

// Builds a button with priority neverOverflow; the label may be empty, because the main bar sets
// its labels later in refresh.
SuperCommandbarAction keyManagementButtonAction(KmKey key, const QString& label, char32_t icon,
                                                CommandBarSectionAlignment section, int order) {
  SuperCommandbarAction action;
  action.key = key;
  action.label = label;
  action.icon = icon;
  action.type = CommandBarActionType::button;
  action.section = section;
  action.priority = CommandBarPriority::neverOverflow;
  action.order = order;
  return action;
}

// The controller is deleted with deleteLater rather than delete, so that Qt removes it from the
// event loop. When the provider's ref is disposed, the controller is disposed too, and the weak
// pointer keeps this callback from holding it alive.
std::shared_ptr<SuperCommandBarController> newKeyManagementController(platform::Ref& ref) {
  auto controller = std::shared_ptr<SuperCommandBarController>(
      new SuperCommandBarController, [](SuperCommandBarController* c) { c->deleteLater(); });
  ref.onDispose([weak = std::weak_ptr<SuperCommandBarController>(controller)] {
    if (auto c = weak.lock()) c->dispose();
  });
  return controller;
}

}  // namespace

QString keyManagementExportLabel(const AppLocalizations& l10n, bool keySelected) {
  return keySelected ? localizedText(l10n, "Ausgabe exportieren", "Export distribution", "Exporter la remise",
                                     "Esporta consegna")
                     : localizedText(l10n, "Schlüssel exportieren", "Export keys", "Exporter les clés",
                                     "Esporta chiavi");
}

// The provider watches the localizations, so a language change rebuilds it and hands out a new
// controller, which the drawer bar's refresh then shows.
const platform::Provider<std::shared_ptr<SuperCommandBarController>>
    keyManagementDrawerCommandBarControllerProvider(
        [](platform::Ref& ref) {
          const AppLocalizations& l10n = *ref.watch(appLocalizationsProvider);
          auto controller = newKeyManagementController(ref);
          SuperCommandbarAction add =
              keyManagementButtonAction(KmKey::addKey,
                                        localizedText(l10n, "Neuer Schlüsselsatz", "New key set",
                                                      "Nouveau jeu de clés", "Nuovo set di chiavi"),
                                        key_views::kIconAdd, CommandBarSectionAlignment::left, 1);
          controller->setActions({makeCommandBarAction(add)});
          return controller;
        },
        {.name = "keyManagementDrawerCommandBarControllerProvider"});

// There is one controller per tenant id. Its labels start empty and
// KeyManagementMainCommandBar::refresh fills them.
const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    keyManagementMainCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenant) {
          auto controller = newKeyManagementController(ref);
          SuperCommandbarAction add = keyManagementButtonAction(KmKey::addKey, QString(), key_views::kIconAdd,
                                                                CommandBarSectionAlignment::left, 100);
          add.isPrimary = true;
          // The button starts disabled. The listener below drives it from
          // canCreateDistributionProvider, and for tenant 0 it stays disabled.
          add.isEnabled = false;
          controller->setActions({makeCommandBarAction(add),
                                  makeCommandBarAction(keyManagementButtonAction(
                                      KmKey::exportKeys, QString(), key_views::kIconExport,
                                      CommandBarSectionAlignment::left, 200)),
                                  makeCommandBarAction(keyManagementButtonAction(
                                      KmKey::settings, QString(), key_views::kIconSettings,
                                      CommandBarSectionAlignment::right, 900))});
          if (tenant != 0) {
            ref.listen(
                canCreateDistributionProvider(tenant),
                [weak = std::weak_ptr<SuperCommandBarController>(controller)](const bool*, const bool& next) {
                  auto c = weak.lock();
                  if (c && !c->isDisposed() && c->getActionByKey(KmKey::addKey))
                    c->setActionEnabled(KmKey::addKey, next);
                },
                platform::ListenOptions{.fireImmediately = true});
          }
          return controller;
        },
        {.name = "keyManagementMainCommandBarControllerProvider"});

// binding_ is the last declared member, so it is constructed after content_ and shown_, which
// refresh uses.
KeyManagementDrawerCommandBar::KeyManagementDrawerCommandBar(platform::ProviderContainer* container,
                                                             QWidget* parent)
    : QWidget(parent),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("keyManagementDrawerCommandBar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  binding_.rebuild();
}

void KeyManagementDrawerCommandBar::refresh() {
  auto controller = binding_.watch(keyManagementDrawerCommandBarControllerProvider);
  // If the same controller is already shown, nothing is done. content_ is a QPointer, so it reads
  // null once its widget is destroyed, and that forces a rebuild.
  if (controller == shown_ && content_) return;
  shown_ = controller;
  if (content_) content_->deleteLater();
  // SuperCommandbar gets only the raw pointer; shown_ keeps the controller alive for as long as it
  // is shown.
  content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller.get()), this);
  layout()->addWidget(content_);
}

KeyManagementMainCommandBar::KeyManagementMainCommandBar(platform::ProviderContainer* container,
                                                         QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("keyManagementMainCommandBar"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 16, 0);
  row_->setSpacing(12);
  binding_.rebuild();
}

void KeyManagementMainCommandBar::refresh() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  // Tenant 0 means none: the drawer is then not watched and state stays null, so the labels and
  // the switch fall back to their defaults.
  const int64_t tenant = watchActiveTenantId(binding_);
  auto controller = binding_.watch(keyManagementMainCommandBarControllerProvider(tenant));
  const KeyManagementDrawerState* state = nullptr;
  // drawer is declared outside the if so that state, taken from it through valueOrNull, can still
  // be used further down.
  platform::AsyncValue<KeyManagementDrawerState> drawer;
  if (tenant != 0) {
    drawer = binding_.watch(keyManagementDrawerProvider(tenant));
    state = drawer.valueOrNull();
  }

  if (controller != shown_ || !content_) {
    shown_ = controller;
    if (content_) content_->deleteLater();
    content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller.get()), this);
    // The bar is inserted at index 0 with stretch 1, so it takes the free width and the switch
    // stays at the right.
    row_->insertWidget(0, content_, 1);
  }

  // Labels follow the language and the selection; only changed ones are replaced.
  const std::pair<KmKey, QString> labels[] = {
      {KmKey::addKey,
       localizedText(l10n, "Neue Ausgabe", "New distribution", "Nouvelle remise", "Nuova consegna")},
      {KmKey::exportKeys, keyManagementExportLabel(l10n, state && state->selectedKey.has_value())},
      {KmKey::settings, localizedText(l10n, "Einstellungen", "Settings", "Paramètres", "Impostazioni")},
  };
  // Example: selecting a key set changes only the export label, so one action is replaced and one
  // layout is requested; with no change, no layout is requested.
  bool changed = false;
  for (const auto& [key, label] : labels) {
    const CommandBarActionPtr action = controller->getActionByKey(key);
    if (!action || action->label == label) continue;
    // The action is replaced by a copy that differs only in its label; the key stays the same.
    controller->replaceAction(action->copyWithPtr({.label = label}));
    changed = true;
  }
  if (changed) controller->requestLayout();

  // Without drawer state the switch shows activeOnly and is disabled.
  const ActiveDataViewMode mode = state ? state->activeDataViewMode : ActiveDataViewMode::activeOnly;
  const bool enabled = tenant != 0 && state != nullptr;
  // The switch is rebuilt rather than updated when the language, tenant or enabled state changes,
  // because its labels and handler are fixed when it is built. The null switch_ check makes the
  // first pass build it, and at other times only its value is synced.
  if (!switch_ || switchLanguage_ != &l10n || switchTenant_ != tenant || switchEnabled_ != enabled) {
    if (switch_) switch_->deleteLater();
    ActiveDataViewModeSwitch::Options options;
    options.value = mode;
    options.offLabel = localizedText(l10n, "Aktiv", "Active", "Actif", "Attivo");
    options.onLabel = localizedText(l10n, "Alle", "All", "Tous", "Tutti");
    options.offTooltip =
        localizedText(l10n, "Nur aktive Datensätze anzeigen", "Show active records only",
                      "Afficher uniquement les données actives", "Mostra solo i record attivi");
    options.onTooltip =
        localizedText(l10n, "Aktive und inaktive Datensätze anzeigen", "Show active and inactive records",
                      "Afficher les données actives et inactives", "Mostra record attivi e inattivi");
    options.region = UIRegion::toolbar;
    if (enabled) {
      // The handler captures a ScopeHandle and a QPointer instead of the container and this, so it
      // checks whether each still exists before using it.
      const platform::ScopeHandle scope(container_);
      const QPointer<KeyManagementMainCommandBar> self(this);
      // The switch closes the open form: what was typed there goes only when the user agrees, else
      // the switch turns back.
      options.onChanged = [self, scope, tenant](ActiveDataViewMode next) {
        leaveFormsThen(
            self,
            [scope, tenant, next] {
              // The new mode goes to the drawer notifier; the resulting state change reaches
              // refresh, which keeps the switch's value in line.
              if (platform::ProviderContainer* container = scope.container())
                container->notifier(keyManagementDrawerProvider(tenant)).setActiveDataViewMode(next);
            },
            [self, scope, tenant] {
              // On refusal the switch already shows the user's choice, so it is set back to the
              // mode held in the drawer state, provided the widget, its switch and the container
              // still exist.
              platform::ProviderContainer* container = scope.container();
              if (!self || !self->switch_ || !container) return;
              const auto drawer = container->read(keyManagementDrawerProvider(tenant));
              if (const KeyManagementDrawerState* state = drawer.valueOrNull())
                self->switch_->setValue(static_cast<int>(state->activeDataViewMode));
            });
      };
    }
    // When disabled, onChanged stays unset, so toggling the switch then reaches no handler.
    switch_ = new ActiveDataViewModeSwitch(options, this);
    switch_->setObjectName(QStringLiteral("keyManagementViewModeSwitch"));
    row_->addWidget(switch_, 0, Qt::AlignVCenter);
    switchLanguage_ = &l10n;
    switchTenant_ = tenant;
    switchEnabled_ = enabled;
  } else if (switch_->value() != static_cast<int>(mode)) {
    switch_->setValue(static_cast<int>(mode));
  }
}

}  // namespace velmora
