#include "modules/members/presentation/results/members_result_view.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/device_info_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "modules/members/presentation/results/members_list_view.h"
#include "platform/router/router.h"

namespace velmora {

namespace {

const QString kMembersResultLocation = QStringLiteral("/members");

QHash<QString, QString> memberDetailQuery(const MembersGroupKey& key, const PersonSummaryModel& person) {
  return {{QStringLiteral("tenantId"), QString::number(key.tenantId)},
          {QStringLiteral("name"), person.firstName + QLatin1Char(' ') + person.lastName}};
}

// The empty list's title and text by the kind of node selected.
std::pair<QString, QString> membersEmptyTexts(const AppLocalizations& l10n, std::optional<MembersTreeNodeTypes> type) {
  const QString title =
      localizedText(l10n, QStringLiteral("Keine Mitglieder"), QStringLiteral("No members"),
                    QStringLiteral("Aucun membre"), QStringLiteral("Nessun membro"));
  if (type == MembersTreeNodeTypes::groupHeader) {
    return {title, localizedText(l10n, QStringLiteral("Diese Gruppe enthält keine Personen."),
                                 QStringLiteral("This group contains no persons."),
                                 QStringLiteral("Ce groupe ne contient aucune personne."),
                                 QStringLiteral("Questo gruppo non contiene persone."))};
  }
  return {title, localizedText(l10n, QStringLiteral("Dieser Ordner enthält keine Gruppen mit Personen."),
                               QStringLiteral("This folder contains no groups with persons."),
                               QStringLiteral("Ce dossier ne contient aucun groupe avec des personnes."),
                               QStringLiteral("Questa cartella non contiene gruppi con persone."))};
}

}  // namespace

MembersResultView::MembersResultView(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent), container_(container), binding_(this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("members_result_view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new MembersListView(this);
  column->addWidget(view_);
  view_->onPersonSelected = [this](const PersonSummaryModel& person) {
    if (!key_) return;
    const MembersGroupKey key = *key_;
    try {
      container_->notifier(membersResultViewProvider(key)).setSelectedItem(person);
    } catch (...) {
      return;
    }
    if (container_->read(deviceTypeProvider) == DeviceType::desktop) return;
    if (auto* router = platform::Router::of(this)) {
      router->push(router->namedLocation(QStringLiteral("member_detail"), {{QStringLiteral("id"), QString::number(person.bwId)}},
                                         memberDetailQuery(key, person)),
                   QVariant::fromValue(person.bwId));
    }
  };
  binding_.rebuild();
}

void MembersResultView::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* sessionValue = session.valueOrNull();
  if (!sessionValue || session.hasError() || sessionValue->activeTenantId == 0) {
    view_->showBusy();
    return;
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const std::optional<MembersGroupKey> key = binding_.watch(membersSelectedGroupKeyProvider(sessionValue->activeTenantId));
  if (!key) {
    view_->showMessage(localizedText(l10n, QStringLiteral("Bitte eine Gruppe auswählen."), QStringLiteral("Select a group."),
                                     QStringLiteral("Sélectionnez un groupe."), QStringLiteral("Seleziona un gruppo.")));
    return;
  }
  if (key != key_) {
    // Another group in this view: the route follows the new list at once. The first list of a
    // view built with its page (the module page is built per route) follows only later changes,
    // so that opening a location is not undone by the list.
    const bool followCurrent = key_.has_value();
    key_ = key;
    // After this build: the listener follows the new list.
    QTimer::singleShot(0, this, [this, wanted = *key, followCurrent] {
      if (key_ == wanted) attachSelectionListener(wanted, followCurrent);
    });
  }
  const auto list = binding_.watch(membersResultViewProvider(*key));
  if (list.isLoading() && !list.hasValue()) {
    view_->showBusy();
    return;
  }
  if (list.hasError() || !list.hasValue()) {
    view_->showMessage(l10n.membersListLoadFailed());
    return;
  }
  const MembersResultViewState& state = *list.valueOrNull();
  const auto [emptyTitle, emptyMessage] = membersEmptyTexts(l10n, state.resultNodeType);
  view_->showPersons(state.headerTitle, state.results, emptyTitle, emptyMessage);
  view_->setSelectedPerson(state.selectedItem ? std::optional<int64_t>(state.selectedItem->bwId) : std::nullopt);
}

void MembersResultView::attachSelectionListener(const MembersGroupKey& key, bool followCurrent) {
  lastSelection_.reset();
  if (!followCurrent) {
    // Not loaded yet: no selection is the start.
    lastSelection_ = std::optional<int64_t>();
    const auto current = container_->read(membersResultViewProvider(key));
    if (const MembersResultViewState* value = current.valueOrNull()) {
      lastSelection_ = value->selectedItem ? std::optional<int64_t>(value->selectedItem->bwId) : std::nullopt;
    }
  }
  selectionSubscription_ = container_->listen(
      membersResultViewProvider(key),
      [this, key](const platform::AsyncValue<MembersResultViewState>*,
                  const platform::AsyncValue<MembersResultViewState>& next) {
        const MembersResultViewState* value = next.valueOrNull();
        if (!value) return;
        const std::optional<int64_t> selected =
            value->selectedItem ? std::optional<int64_t>(value->selectedItem->bwId) : std::nullopt;
        // Only a change of the selected person (or the first value) moves the route.
        if (lastSelection_ && *lastSelection_ == selected) return;
        lastSelection_ = selected;
        followSelection(key, value->selectedItem);
      },
      platform::ListenOptions{.fireImmediately = true});
}

void MembersResultView::followSelection(const MembersGroupKey& key, const std::optional<PersonSummaryModel>& selected) {
  if (container_->read(deviceTypeProvider) != DeviceType::desktop) return;
  QTimer::singleShot(0, this, [self = QPointer<MembersResultView>(this), key, selected] {
    if (!self) return;
    platform::Router* router = platform::Router::of(self);
    if (!router) return;
    const QString current = router->location();
    if (!current.startsWith(kMembersResultLocation)) return;
    QString target;
    try {
      target = selected ? router->namedLocation(QStringLiteral("member_detail"),
                                                {{QStringLiteral("id"), QString::number(selected->bwId)}},
                                                memberDetailQuery(key, *selected))
                        : router->namedLocation(QStringLiteral("members_result"));
    } catch (const std::exception&) {
      return;
    }
    if (current != target) router->go(target);
  });
}

}  // namespace velmora
