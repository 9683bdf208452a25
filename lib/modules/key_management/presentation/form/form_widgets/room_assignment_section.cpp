/*
 * Shows and edits the room assignments of one key in one tenant. Through binding_, the section
 * watches three providers: the key's assignments and the tenant's room and building options.
 * Whenever any of them changes, refresh empties the body and fills it with a failure panel, a busy
 * bar, an empty message or one tile per assignment. Each tile names its room and building from the
 * option lists. Removing a tile and adding through the dialog both go through the assignments
 * notifier, and runRoomChange reports a failed change as a persistent error bound to the tenant.
 * fitHeader, run on each resize, lays the title and add button side by side or stacked.
 */
#include "modules/key_management/presentation/form/form_widgets/room_assignment_section.h"

#include <algorithm>

#include "core/logging/app_logger.h"

#include "platform/state/scope_handle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/add_room_assignment_dialog.h"
#include "modules/key_management/state/key_management_providers.h"
#include "shared/components/app_buttons.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Room, building and remark texts pass through shownServerText and are shown as plain text, so
// markup in them is not interpreted.
QLabel* roomPlainLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(shownServerText(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Runs a change of the assignments; a failure is told through the message bus, in the parish of
// the change only (the answer may come after a sign-out or a switch to another parish).
QCoro::Task<void> runRoomChange(TenantMessages messages, QCoro::Task<void> change) {
  // Any exception from the change is caught here, so a failed change does not escape this task.
  try {
    co_await std::move(change);
  } catch (...) {
    // The container is looked up again after the wait. If none is left, the failure is dropped
    // without a message.
    platform::ProviderContainer* live = messages.container();
    if (!live) co_return;
    // The localizations come from the live container, not from the section.
    const AppLocalizations& l10n = *live->read(appLocalizationsProvider);
    messages.persistentError(shownServerText(keyManagementErrorText(l10n, std::current_exception())));
  }
}

}  // namespace

RoomAssignmentSection::RoomAssignmentSection(platform::ProviderContainer& providers, int64_t tenantId,
                                             int64_t keyId, QWidget* parent)
    : QWidget(parent),
      providers_(providers),
      tenantId_(tenantId),
      keyId_(keyId),
      binding_(
          this, [this] { refresh(); }, &providers) {
  setObjectName(QStringLiteral("roomAssignmentSection"));
  l10n_ = providers.read(appLocalizationsProvider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // A QBoxLayout rather than a QHBoxLayout, so that fitHeader can switch its direction.
  auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
  header_ = header;
  header->setSpacing(12);
  title_ = KeyManagementFormFields::sectionHeader(
      this, localizedText(*l10n_, "Räume & Gebäude", "Rooms & buildings", "Locaux & bâtiments", "Locali & edifici"));
  header->addWidget(title_, 1);
  add_ = createFilledButton(
      localizedText(*l10n_, "Raum hinzufügen", "Add room", "Ajouter un local", "Aggiungi locale"), this,
      UIRegion::content, 0xE047);
  add_->setObjectName(QStringLiteral("roomAssignmentAdd"));
  add_->setMinimumHeight(36);
  // Never squeezed below its caption: in a narrow pane it goes under the title.
  add_->setMinimumWidth(add_->sizeHint().width());
  header->addWidget(add_, 0, Qt::AlignLeft);
  column->addLayout(header);
  body_ = new QWidget(this);
  list_ = new QVBoxLayout(body_);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(4);
  column->addWidget(body_);
  connect(add_, &QPushButton::clicked, this, [this] { addRoom(); });
  // A failure is not kept for the session: choosing the key set again loads what failed again.
  reloadFailed();
  // The body is filled only by refresh, the callback binding_ was given. rebuild runs after the
  // header and body widgets that refresh uses exist. It also runs after reloadFailed has cleared
  // any stored failures, so the first build loads them again.
  binding_.rebuild();
}

void RoomAssignmentSection::reloadFailed() {
  // A generic lambda because the three providers have different types. Only a provider that
  // already exists and holds an error is invalidated; one that is loading, loaded or not yet
  // created is left alone.
  const auto reloadIfFailed = [this](const auto& provider) {
    if (providers_.exists(provider) && providers_.read(provider).hasError()) providers_.invalidate(provider);
  };
  reloadIfFailed(keyRoomAssignmentsProvider(KeyRoomAssignmentsKey{keyId_, tenantId_}));
  reloadIfFailed(keyRoomOptionsProvider(tenantId_));
  reloadIfFailed(keyBuildingOptionsProvider(tenantId_));
}

QSize RoomAssignmentSection::minimumSizeHint() const {
  // The minimum width is the widest of title, button and body, not title plus button, which lets
  // the section get narrow while fitHeader stacks the header. With 180, 140 and 200 the section
  // asks for 200.
  const int width = std::max({title_->minimumSizeHint().width(), add_->minimumWidth(), body_->minimumSizeHint().width()});
  return {width, QWidget::minimumSizeHint().height()};
}

void RoomAssignmentSection::fitHeader() {
  // Side by side needs the title, the spacing of 12 and the button: 180 + 12 + 140 = 332, so at a
  // width of 300 the button goes below the title.
  const int besideEachOther = title_->minimumSizeHint().width() + header_->spacing() + add_->minimumWidth();
  const auto direction = width() >= besideEachOther ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  // Returning when the direction already fits avoids calling updateGeometry on every resize.
  if (header_->direction() == direction) return;
  header_->setDirection(direction);
  // The stacked header is taller, so the parent layout must fetch the size hint again.
  updateGeometry();
}

void RoomAssignmentSection::resizeEvent(QResizeEvent* event) {
  // The base handler runs first; fitHeader then reads the new width().
  QWidget::resizeEvent(event);
  fitHeader();
}

QList<QWidget*> RoomAssignmentSection::tiles() const {
  // Only direct children of body_ named roomAssignmentTile are returned, so the failure panel,
  // busy bar and empty message are not counted.
  return body_->findChildren<QWidget*>(QStringLiteral("roomAssignmentTile"), Qt::FindDirectChildrenOnly);
}

void RoomAssignmentSection::refresh() {
  // Each watch registers the provider with binding_, so a change in any of the three calls refresh
  // again.
  const auto assignments =
      binding_.watch(keyRoomAssignmentsProvider(KeyRoomAssignmentsKey{keyId_, tenantId_}));
  const auto buildingsValue = binding_.watch(keyBuildingOptionsProvider(tenantId_));
  const auto roomsValue = binding_.watch(keyRoomOptionsProvider(tenantId_));
  // An option list without a value is treated as empty here; the checks below stop tiles from
  // being built while a list has no value.
  const std::vector<KeyBuildingOptionModel> buildings =
      buildingsValue.valueOrNull() ? *buildingsValue.valueOrNull() : std::vector<KeyBuildingOptionModel>{};
  const std::vector<KeyRoomOptionModel> rooms =
      roomsValue.valueOrNull() ? *roomsValue.valueOrNull() : std::vector<KeyRoomOptionModel>{};

  // takeAt(0) returns null once the layout is empty. The widget of a spacer item is null, and
  // deleting null is allowed.
  while (QLayoutItem* item = list_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Both pointed at widgets that were deleted just above.
  message_ = nullptr;
  failure_ = nullptr;
  const ColorScheme& scheme = currentTheme().colorScheme;
  // The tiles name their rooms and buildings: without those lists they would name none.
  if (assignments.hasError() || roomsValue.hasError() || buildingsValue.hasError()) {
    // Only the first error is logged, checked in the order assignments, rooms, buildings.
    const QString failed = assignments.hasError()  ? assignments.errorText()
                           : roomsValue.hasError() ? roomsValue.errorText()
                                                   : buildingsValue.errorText();
    AppLogger::warning(QStringLiteral("Room assignments could not be loaded"),
                       LogArgs{.data = {{QStringLiteral("error"), failed}},
                               .source = QStringLiteral("RoomAssignmentSection")});
    failure_ = new LoadFailurePanel(body_);
    failure_->setObjectName(QStringLiteral("roomAssignmentFailure"));
    failure_->setTexts(
        localizedText(*l10n_, "Räume konnten nicht geladen werden.", "Rooms could not be loaded.",
                      "Les locaux n'ont pas pu être chargés.", "Impossibile caricare i locali."),
        localizedText(*l10n_, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
    // Queued: the reload builds the section's content again, the button included.
    connect(
        failure_, &LoadFailurePanel::retryRequested, this, [this] { reloadFailed(); }, Qt::QueuedConnection);
    list_->addWidget(failure_);
    return;
  }
  // The busy bar shows while the assignments load without an earlier value, or while either option
  // list has no value yet. Assignments that reload over an old value keep showing the old tiles.
  if ((assignments.isLoading() && !assignments.hasValue()) || !roomsValue.hasValue() ||
      !buildingsValue.hasValue()) {
    auto* progress = new QProgressBar(body_);
    // A range of 0 to 0 makes QProgressBar show a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(120);
    progress->setTextVisible(false);
    list_->addWidget(progress, 0, Qt::AlignHCenter);
    return;
  }
  const std::vector<RoomKeyModel> list = *assignments.valueOrNull();
  // An empty assignment list shows a faded message instead of tiles.
  if (list.empty()) {
    message_ = roomPlainLabel(body_, localizedText(*l10n_, "Diesem Schlüssel ist noch kein Raum zugewiesen.",
                                                   "No room has been assigned to this key yet.",
                                                   "Aucun local n'est encore attribué à cette clé.",
                                                   "Nessun locale ancora assegnato a questa chiave."));
    VelmoraTextStylesX::applyThemed(message_, UITextRole::body, UIRegion::content,
                                    [](const ColorScheme& s) { return keyFaded(s.onSurface, 0.6); });
    message_->setContentsMargins(0, 16, 0, 16);
    list_->addWidget(message_);
    return;
  }
  for (const RoomKeyModel& assignment : list) {
    const KeyRoomOptionModel* room = nullptr;
    // A linear search without a break, so if two options share an id the last one is used.
    for (const auto& r : rooms)
      if (r.id == assignment.raumId) room = &r;
    const KeyBuildingOptionModel* building = nullptr;
    // The building is found through the room's addressId, so an assignment with an unknown room
    // also gets no address line.
    if (room)
      for (const auto& b : buildings)
        if (b.id == room->addressId) building = &b;

    auto* tile = new QFrame(body_);
    tile->setObjectName(QStringLiteral("roomAssignmentTile"));
    tile->setStyleSheet(
        QStringLiteral("QFrame#roomAssignmentTile { border: 1px solid %1; border-radius: 10px;"
                       " background: %2; }")
            .arg(scheme.outlineVariant.name(), scheme.surfaceContainer.name()));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    auto* icon = new QLabel(tile);
    icon->setPixmap(AppIcons::pixmap(0xF1C0, 20, scheme.primary));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // An assignment whose room is not among the options still gets a tile, named as an unknown
    // room.
    auto* name = roomPlainLabel(tile, room ? room->label
                                           : localizedText(*l10n_, "Unbekannter Raum", "Unknown room",
                                                           "Local inconnu", "Locale sconosciuto"));
    name->setObjectName(QStringLiteral("roomAssignmentRoom"));
    VelmoraTextStylesX::apply(name, UITextRole::label, UIRegion::content);
    QFont f = name->font();
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    texts->addWidget(name);
    if (building) {
      // The address wraps in a narrow pane rather than running out of the tile.
      auto* b = roomPlainLabel(tile, building->label);
      b->setObjectName(QStringLiteral("roomAssignmentAddress"));
      b->setWordWrap(true);
      VelmoraTextStylesX::applyThemed(b, UITextRole::body, UIRegion::content,
                                      [](const ColorScheme& s) { return s.onSurfaceVariant; });
      texts->addWidget(b);
    }
    // The remark line is left out when the remark is empty.
    if (!assignment.raumschluesselBem.isEmpty()) {
      auto* remark = roomPlainLabel(tile, assignment.raumschluesselBem);
      remark->setWordWrap(true);
      VelmoraTextStylesX::applyThemed(remark, UITextRole::body, UIRegion::content,
                                      [](const ColorScheme& s) { return s.onSurfaceVariant; });
      QFont italic = remark->font();
      italic.setItalic(true);
      remark->setFont(italic);
      texts->addWidget(remark);
    }
    row->addLayout(texts, 1);
    auto* remove = createIconButton(0xE1BB,
                                    localizedText(*l10n_, "Zuweisung entfernen", "Remove assignment",
                                                  "Supprimer l'attribution", "Rimuovi assegnazione"),
                                    tile);
    remove->setObjectName(QStringLiteral("roomAssignmentRemove"));
    remove->setIcon(AppIcons::icon(0xE1BB, scheme.error));
    // The assignment is captured by value, so the handler holds its own copy. The task from
    // runRoomChange is not awaited, and the click handler returns at once.
    connect(remove, &QToolButton::clicked, this, [this, assignment] {
      // The messages are bound to this tenant, so an error is shown in the tenant the removal was
      // made for.
      const TenantMessages messages(&providers_, tenantId_);
      auto& notifier =
          providers_.notifier(keyRoomAssignmentsProvider(KeyRoomAssignmentsKey{keyId_, tenantId_}));
      (void)runRoomChange(messages, notifier.removeAssignment(assignment));
    });
    row->addWidget(remove);
    list_->addWidget(tile);
  }
}

void RoomAssignmentSection::addRoom() {
  const KeyRoomAssignmentsKey key{keyId_, tenantId_};
  const auto assignments = providers_.read(keyRoomAssignmentsProvider(key));
  QSet<int64_t> assigned;
  // While the assignments are loading or have no value, the set stays empty and no room is passed
  // as already assigned.
  if (!assignments.isLoading() && assignments.valueOrNull())
    for (const auto& a : *assignments.valueOrNull()) assigned.insert(a.raumId);
  const auto buildings = providers_.read(keyBuildingOptionsProvider(tenantId_));
  const auto rooms = providers_.read(keyRoomOptionsProvider(tenantId_));
  // A captureless coroutine: everything it uses comes in as parameters, which are copied into the
  // coroutine frame, so nothing refers back to locals of addRoom after it returns.
  auto flow = [](QPointer<RoomAssignmentSection> self, platform::ProviderContainer* providers,
                 QCoro::Task<std::optional<RoomKeyModel>> dialog,
                 KeyRoomAssignmentsKey key) -> QCoro::Task<void> {
    // The guard and the messages are made before the dialog is awaited.
    const platform::ScopeGuard<RoomAssignmentSection> scope(providers, self.data());
    const TenantMessages messages(providers, key.tenantId);
    const std::optional<RoomKeyModel> answer = co_await std::move(dialog);
    platform::ProviderContainer* container = scope.container();
    // A cancelled dialog gives an empty optional. If the guard yields no container, the answer is
    // dropped as well.
    if (!answer || !container) co_return;
    // The notifier is reached through the container from the guard, not through the pointer passed
    // in.
    auto change = container->notifier(keyRoomAssignmentsProvider(key)).addAssignment(*answer);
    auto reported = runRoomChange(messages, std::move(change));
    co_await std::move(reported);
  };
  // The dialog gets the ids of rooms already assigned, keyId_, and copies of both option lists,
  // each empty when it has no value.
  auto dialog = showAddRoomAssignmentDialog(
      this, assigned,
      buildings.valueOrNull() ? *buildings.valueOrNull() : std::vector<KeyBuildingOptionModel>{},
      rooms.valueOrNull() ? *rooms.valueOrNull() : std::vector<KeyRoomOptionModel>{}, keyId_);
  (void)flow(QPointer<RoomAssignmentSection>(this), &providers_, std::move(dialog), key);
}

}  // namespace velmora
