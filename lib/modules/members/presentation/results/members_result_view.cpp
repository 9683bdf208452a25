#include "modules/members/presentation/results/members_result_view.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/device_info_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/results/search_box_link.h"
#include "core/results/search_category.h"
#include "core/results/search_family_key.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/members/domain/member_detail_route.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"

namespace velmora {

namespace {

const QString kMembersResultLocation = QStringLiteral("/members");

QHash<QString, QString> memberDetailQuery(const ResultViewKey& key, const ResultPersonModel& person) {
  return {{QStringLiteral("tenantId"), QString::number(key.tenantId)},
          {QStringLiteral("name"), person.title}};
}

std::optional<std::vector<ResultPersonModel>> inlinePersonHits(
    const std::optional<std::vector<ResultModelPtr>>& committed) {
  if (!committed) return std::nullopt;
  std::vector<ResultPersonModel> hits;
  hits.reserve(committed->size());
  for (const ResultModelPtr& hit : *committed) {
    if (const auto* person = dynamic_cast<const ResultPersonModel*>(hit.get())) hits.push_back(*person);
  }
  return hits;
}

std::optional<int64_t> membersSelectedId(const MembersResultViewState& state) {
  return state.selectedItem() ? std::optional<int64_t>(state.selectedItem()->bwId()) : std::nullopt;
}

}  // namespace

MembersResultView::MembersResultView(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("members_result_view"));
  stack_ = new QStackedLayout(this);

  busy_ = makeBusyPage(this, 32);
  stack_->addWidget(busy_);

  message_ = makeMessagePage(this, QStringLiteral("membersListMessage"));
  stack_->addWidget(message_);

  failure_ = new LoadFailurePanel(this);
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this] {
    if (retry_) retry_();
  });
  stack_->addWidget(failure_);

  list_ = new ListView({}, this);
  list_->setObjectName(QStringLiteral("membersResultList"));
  stack_->addWidget(list_);
  stack_->setCurrentWidget(busy_);
  binding_.rebuild();
}

void MembersResultView::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* sessionValue = session.valueOrNull();
  if (!sessionValue || session.hasError() || sessionValue->activeTenantId == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const std::optional<ResultViewKey> key =
      binding_.watch(membersSelectedGroupKeyProvider(sessionValue->activeTenantId));
  const TenantScope scope(container_, sessionValue->activeTenantId);
  const int64_t tenantId = scope.tenantId();
  const auto drawer = binding_.watch(membersDrawerProvider(tenantId));
  if (!binding_.watch(moduleLoadFailureProvider(BootModule::members)(tenantId)).isEmpty() ||
      (!key && drawer.hasError())) {
    // The groups could not be loaded: no group to choose, and nothing that looks like one.
    failure_->setTexts(l10n.membersListLoadFailed(), l10n.loadRetry());
    retry_ = [scope] { reloadMemberGroups(scope); };
    stack_->setCurrentWidget(failure_);
    return;
  }
  if (!key && drawer.isLoading()) {
    // The groups are (re)loading: the drawer chooses a group once they are there.
    stack_->setCurrentWidget(busy_);
    return;
  }
  if (!key) {
    message_->setText(
        localizedText(l10n, QStringLiteral("Bitte eine Gruppe auswählen."), QStringLiteral("Select a group."),
                      QStringLiteral("Sélectionnez un groupe."), QStringLiteral("Seleziona un gruppo.")));
    stack_->setCurrentWidget(message_);
    return;
  }
  if (!key_ || key->tenantId != key_->tenantId || key->nodeId != key_->nodeId) {
    // Another group in this view: the route follows the new list at once. The first list of a
    // view built with its page (the module page is built per route) follows only later changes,
    // so that opening a location is not undone by the list.
    const bool followCurrent = key_.has_value();
    key_ = key;
    // After this build: the listener follows the new list.
    platform::runAfterFrame(this, [this, wanted = *key, followCurrent] {
      if (key_ == wanted) attachSelectionListener(wanted, followCurrent);
    });
  }
  const auto list = binding_.watch(membersResultViewProvider(*key));
  if (list.isLoading() && !list.hasValue()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  if (list.hasError() || !list.hasValue()) {
    failure_->setTexts(l10n.membersListLoadFailed(), l10n.loadRetry());
    retry_ = [scope, wanted = *key] {
      if (platform::ProviderContainer* container = scope.container())
        container->invalidate(membersResultViewProvider(wanted));
    };
    stack_->setCurrentWidget(failure_);
    return;
  }
  const MembersResultViewState& state = *list.valueOrNull();
  // A complete search over persons submitted in the search box shows its hits in place of the
  // group's persons until the search is cleared.
  // Only those hits: the typing in the box and its quick results leave the list (of maybe
  // thousands of persons) alone.
  std::optional<std::vector<ResultPersonModel>> hits =
      inlinePersonHits(watchCommittedSearchHits(binding_, *container_, SearchFamilyKey::fromContext(this),
                                                sessionValue->activeTenantId, SearchCategory::persons));
  ListView::Config config;
  config.state = state;
  config.isSearchActive = hits.has_value();
  if (hits) config.searchResults = std::move(*hits);
  config.draggable = true;
  config.selectedItem = state.selectedItem();
  config.onItemTap = [this](const ResultPersonModel& person) { selectPerson(person); };
  config.l10n = &l10n;
  list_->setConfig(std::move(config));
  stack_->setCurrentWidget(list_);
}

void MembersResultView::selectPerson(const ResultPersonModel& person) {
  if (!key_) return;
  const ResultViewKey key = *key_;
  try {
    container_->notifier(membersResultViewProvider(key)).setSelectedItem(person);
  } catch (...) {
    return;
  }
  if (container_->read(deviceTypeProvider) == DeviceType::desktop) return;
  if (auto* router = platform::Router::of(this)) {
    router->push(
        router->namedLocation(QStringLiteral("member_detail"), {{QStringLiteral("id"), person.entityId}},
                              memberDetailQuery(key, person)),
        QVariant::fromValue(person.model));
  }
}

void MembersResultView::attachSelectionListener(const ResultViewKey& key, bool followCurrent) {
  lastSelection_.reset();
  selectionFromRoutePending_ = false;
  if (!followCurrent) {
    // Not loaded yet: no selection is the start.
    lastSelection_ = std::optional<int64_t>();
    const auto current = container_->read(membersResultViewProvider(key));
    if (const MembersResultViewState* value = current.valueOrNull())
      lastSelection_ = membersSelectedId(*value);
    // The page shows the route's person (or none): the list highlights that one, not the one
    // selected when the list was last shown.
    selectionFromRoutePending_ = !selectPersonOfRoute(key);
  }
  selectionSubscription_ = container_->listen(
      membersResultViewProvider(key),
      [this, key](const platform::AsyncValue<MembersResultViewState>*,
                  const platform::AsyncValue<MembersResultViewState>& next) {
        const MembersResultViewState* value = next.valueOrNull();
        if (!value) return;
        if (selectionFromRoutePending_) {
          // The first value of a list that was still loading: once this change is through.
          selectionFromRoutePending_ = false;
          QTimer::singleShot(0, this, [self = QPointer<MembersResultView>(this), key] {
            if (self && self->key_ == key) self->selectPersonOfRoute(key);
          });
          return;
        }
        const std::optional<int64_t> selected = membersSelectedId(*value);
        // Only a change of the selected person (or the first value) moves the route.
        if (lastSelection_ && *lastSelection_ == selected) return;
        lastSelection_ = selected;
        followSelection(key, value->selectedItem());
      },
      platform::ListenOptions{.fireImmediately = true});
}

bool MembersResultView::selectPersonOfRoute(const ResultViewKey& key) {
  if (container_->read(deviceTypeProvider) != DeviceType::desktop) return true;
  platform::Router* router = platform::Router::of(this);
  if (!router) return true;
  const QString path = QUrl(router->location()).path();
  if (!path.startsWith(kMembersResultLocation)) return true;
  std::optional<int64_t> wantedId;
  if (path.size() > kMembersResultLocation.size() + 1 && path.at(kMembersResultLocation.size()) == QLatin1Char('/')) {
    wantedId = MemberDetailRoute::parseId(path.mid(kMembersResultLocation.size() + 1));
    // Not a person's page (no valid id): the list is left as it is.
    if (!wantedId) return true;
  }
  const auto current = container_->read(membersResultViewProvider(key));
  const MembersResultViewState* value = current.valueOrNull();
  if (!value) return false;
  std::optional<ResultPersonModel> wanted;
  if (wantedId) {
    // The hits shown in place of the group's persons, else the group's persons.
    for (const ResultPersonModel& item : list_->shownItems())
      if (!wanted && item.bwId() == *wantedId) wanted = item;
    for (const ResultPersonModel& item : value->results())
      if (!wanted && item.bwId() == *wantedId) wanted = item;
  }
  const std::optional<int64_t> selected = membersSelectedId(*value);
  const std::optional<int64_t> shown = wanted ? std::optional<int64_t>(wanted->bwId()) : std::nullopt;
  if (selected == shown) return true;
  // The listener takes this as no choice of the user's: the route stays.
  lastSelection_ = shown;
  try {
    container_->notifier(membersResultViewProvider(key)).setSelectedItem(wanted);
  } catch (...) {
    // The list is gone: nothing to highlight.
  }
  return true;
}

void MembersResultView::followSelection(const ResultViewKey& key,
                                        const std::optional<ResultPersonModel>& selected) {
  if (container_->read(deviceTypeProvider) != DeviceType::desktop) return;
  QTimer::singleShot(0, this, [self = QPointer<MembersResultView>(this), key, selected] {
    // Only the list that shows moves the route. A list whose page lies under another one (a
    // person opened from a search hit is pushed above the module's page) sees the selection the
    // list beside the new detail makes, and must not take the route away from that detail.
    if (!self || !self->isVisible()) return;
    platform::Router* router = platform::Router::of(self);
    if (!router) return;
    const QString current = router->location();
    if (!current.startsWith(kMembersResultLocation)) return;
    QString target;
    try {
      target = selected ? router->namedLocation(QStringLiteral("member_detail"),
                                                {{QStringLiteral("id"), selected->entityId}},
                                                memberDetailQuery(key, *selected))
                        : router->namedLocation(QStringLiteral("members_result"));
    } catch (const std::exception&) {
      return;
    }
    if (current != target) router->go(target);
  });
}

}  // namespace velmora
