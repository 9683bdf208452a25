/*
 * A modal, frameless form that adds one room assignment for a key, exposed as a coroutine. The
 * constructor lays out a building box, a room box and a remark field; fillRooms refills the room
 * box whenever the building changes; trySave checks all fields and, when they pass, stores the
 * assignment in answer_ and accepts. done() resolves a shared QPromise once with answer_ (or
 * nothing if not accepted), and the destructor resolves it with nothing if done() never ran.
 * result() awaits that promise's future, which is what showAddRoomAssignmentDialog returns to its
 * caller.
 */
#include "modules/key_management/presentation/widgets/add_room_assignment_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcorofuture.h>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_form_widgets/key_form_validators.h"
#include "platform/state/consumer_binding.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Shows or hides the error label and marks the input to match, so a field that passes in a later
// try loses its earlier error.
void showRoomDialogError(QLabel* label, QWidget* input, const std::optional<QString>& error) {
  label->setText(error.value_or(QString()));
  label->setVisible(error.has_value());
  KeyManagementFormFields::setError(input, error.has_value());
}

// Long building and room names are cut to 340 pixels with a trailing ellipsis, measured with the
// default font, so an entry stays narrower than the fixed 420-pixel dialog less its 24-pixel side
// margins.
QString roomDialogElided(const QString& text) {
  return QFontMetrics(QFont()).elidedText(text, Qt::ElideRight, 340);
}

}  // namespace

AddRoomAssignmentDialog::AddRoomAssignmentDialog(const AppLocalizations& l10n, QSet<int64_t> assignedRoomIds,
                                                 std::vector<KeyBuildingOptionModel> buildings,
                                                 std::vector<KeyRoomOptionModel> rooms, int64_t keyId,
                                                 QWidget* parent)
    : QDialog(parent),
      l10n_(l10n),
      assigned_(std::move(assignedRoomIds)),
      buildings_(std::move(buildings)),
      rooms_(std::move(rooms)),
      keyId_(keyId),
      promise_(std::make_shared<QPromise<std::optional<RoomKeyModel>>>()) {
  // Puts the future in the running state before done() or the destructor can add the single
  // result.
  promise_->start();
  setObjectName(QStringLiteral("addRoomAssignmentDialog"));
  setWindowTitle(localizedText(l10n, "Raum zuweisen", "Assign room", "Attribuer un local", "Assegna locale"));
  setModal(true);
  setFixedWidth(420);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(0);
  // Its title is its title bar: no second one from the window manager; dragging it moves the dialog.
  setWindowFlag(Qt::FramelessWindowHint);
  auto* title = new QLabel(windowTitle(), this);
  title->setObjectName(QStringLiteral("roomDialogTitle"));
  title->setTextFormat(Qt::PlainText);
  makeDialogDragHandle(title);
  VelmoraTextStylesX::apply(title, UITextRole::title, UIRegion::dialog);
  column->addWidget(title);
  column->addSpacing(16);

  const QString pleaseSelect =
      localizedText(l10n, "Bitte wählen", "Please select", "Veuillez sélectionner", "Seleziona");
  // Captures `column` and `this` by reference and appends label, input, error label and spacing in
  // that order, so the order of the calls below is the order of the form.
  auto field = [&](const QString& label, QWidget* input, QLabel* error) {
    auto* text = new QLabel(label, this);
    text->setTextFormat(Qt::PlainText);
    column->addWidget(text);
    column->addSpacing(4);
    column->addWidget(input);
    column->addWidget(error);
    column->addSpacing(12);
  };
  building_ = new QComboBox(this);
  building_->setObjectName(QStringLiteral("roomDialogBuilding"));
  building_->setPlaceholderText(pleaseSelect);
  for (const auto& b : buildings_)
    building_->addItem(roomDialogElided(b.label), QVariant::fromValue<qlonglong>(b.id));
  // No building is preselected, so the placeholder shows, the room box starts disabled, and
  // trySave reports the building as missing until one is picked.
  building_->setCurrentIndex(-1);
  KeyManagementFormFields::decorate(building_);
  buildingError_ = KeyManagementFormFields::errorLabel(this);
  field(localizedText(l10n, "Gebäude", "Building", "Bâtiment", "Edificio") + QStringLiteral(" *"), building_,
        buildingError_);

  room_ = new QComboBox(this);
  room_->setObjectName(QStringLiteral("roomDialogRoom"));
  KeyManagementFormFields::decorate(room_);
  roomError_ = KeyManagementFormFields::errorLabel(this);
  field(localizedText(l10n, "Raum", "Room", "Local", "Locale") + QStringLiteral(" *"), room_, roomError_);

  remark_ = new QPlainTextEdit(this);
  remark_->setObjectName(QStringLiteral("roomDialogRemark"));
  remark_->setTabChangesFocus(true);
  const int line = remark_->fontMetrics().lineSpacing();
  remark_->setMinimumHeight(2 * line + 16);
  remark_->setMaximumHeight(4 * line + 16);
  KeyManagementFormFields::decorate(remark_);
  remarkError_ = KeyManagementFormFields::errorLabel(this);
  field(localizedText(l10n, "Bemerkung", "Remark", "Remarque", "Nota"), remark_, remarkError_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = createTextButton(localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla"), this,
                             UIRegion::dialog);
  cancel_->setObjectName(QStringLiteral("roomDialogCancel"));
  save_ = createFilledButton(localizedText(l10n, "Speichern", "Save", "Enregistrer", "Salva"), this,
                             UIRegion::dialog, 0xE550);
  save_->setObjectName(QStringLiteral("roomDialogSave"));
  save_->setIconSize(QSize(18, 18));
  // Enter in a field confirms the choice; without this the first button (Cancel) would take it.
  cancel_->setAutoDefault(false);
  save_->setDefault(true);
  actions->addWidget(cancel_);
  actions->addWidget(save_);
  column->addLayout(actions);

  // Called once before the signal is connected, so the room box starts disabled with its hint even
  // though no index change fires.
  fillRooms();
  connect(building_, &QComboBox::currentIndexChanged, this, [this] { fillRooms(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] { trySave(); });
}

void AddRoomAssignmentDialog::fillRooms() {
  // With no building chosen (index -1) the room box is cleared, shows "Select a building first"
  // and is disabled. With a building whose id is 7, only rooms with addressId 7 that are not in
  // assigned_ are listed.
  const bool chosen = building_->currentIndex() >= 0;
  room_->clear();
  room_->setPlaceholderText(
      chosen ? localizedText(l10n_, "Bitte wählen", "Please select", "Veuillez sélectionner", "Seleziona")
             : localizedText(l10n_, "Zuerst Gebäude wählen", "Select a building first",
                             "Sélectionnez d'abord un bâtiment", "Seleziona prima un edificio"));
  room_->setEnabled(chosen);
  if (chosen) {
    // The id stored as item data when the building box was filled.
    const int64_t buildingId = building_->currentData().toLongLong();
    for (const auto& r : rooms_)
      if (r.addressId == buildingId && !assigned_.contains(r.id))
        room_->addItem(roomDialogElided(r.label), QVariant::fromValue<qlonglong>(r.id));
  }
  // No room is preselected, even when there is only one. If every room of the building is already
  // assigned, the box stays empty and trySave reports the room as missing.
  room_->setCurrentIndex(-1);
}

void AddRoomAssignmentDialog::trySave() {
  const QString required = localizedText(l10n_, "Bitte auswählen", "Please select an option",
                                         "Veuillez sélectionner", "Seleziona un'opzione");
  // All three checks run and all three labels update before the early return, so every failing
  // field shows its error at once.
  const auto buildingErr = building_->currentIndex() < 0 ? std::optional<QString>(required) : std::nullopt;
  const auto roomErr = room_->currentIndex() < 0 ? std::optional<QString>(required) : std::nullopt;
  const auto remarkErr = KeyFormValidators::optionalMultiline(l10n_, remark_->toPlainText());
  showRoomDialogError(buildingError_, building_, buildingErr);
  showRoomDialogError(roomError_, room_, roomErr);
  showRoomDialogError(remarkError_, remark_, remarkErr);
  if (buildingErr || roomErr || remarkErr) return;
  RoomKeyModel assignment;
  assignment.raumschluesselId = 0;
  assignment.raumId = room_->currentData().toLongLong();
  assignment.schluesselId = keyId_;
  // The remark is validated as typed but stored trimmed; a blank remark passes optionalMultiline
  // and is stored as an empty string.
  assignment.raumschluesselBem = remark_->toPlainText().trimmed();
  // Set just before accept(), because done() hands answer_ to the promise and would report nothing
  // if this were unset.
  answer_ = assignment;
  accept();
}

void AddRoomAssignmentDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Drawn after the base paint so the edge lies over the background; a frameless window gets no
  // border from the window manager.
  paintDialogEdge(this);
}

AddRoomAssignmentDialog::~AddRoomAssignmentDialog() {
  // Covers a dialog destroyed without done(), for example with its parent window. The awaiting
  // coroutine then still completes, with nothing.
  if (!finished_) {
    finished_ = true;
    promise_->addResult(std::nullopt);
    promise_->finish();
  }
}

QCoro::Task<std::optional<RoomKeyModel>> AddRoomAssignmentDialog::result() {
  QFuture<std::optional<RoomKeyModel>> future = promise_->future();
  co_await future;
  // A future that finished without a result also yields nothing, instead of reading a result that
  // does not exist.
  co_return future.resultCount() > 0 ? future.result() : std::nullopt;
}

void AddRoomAssignmentDialog::done(int code) {
  // A rejection never reports an assignment, even if answer_ was set earlier.
  if (code != QDialog::Accepted) answer_.reset();
  QDialog::done(code);
  // Only the first close resolves the promise. finished_ also stops the destructor from adding a
  // second result.
  if (!finished_) {
    finished_ = true;
    promise_->addResult(answer_);
    promise_->finish();
  }
}

QCoro::Task<std::optional<RoomKeyModel>> showAddRoomAssignmentDialog(
    QWidget* context, QSet<int64_t> assignedRoomIds, std::vector<KeyBuildingOptionModel> buildings,
    std::vector<KeyRoomOptionModel> rooms, int64_t keyId) {
  platform::ProviderContainer* container = platform::providerContainerOf(context);
  // Without a provider container there are no texts, so the task completes with nothing and no
  // dialog appears.
  if (!container) co_return std::nullopt;
  const AppLocalizations* l10n = container->read(appLocalizationsProvider);
  QPointer<AddRoomAssignmentDialog> dialog = new AddRoomAssignmentDialog(
      *l10n, std::move(assignedRoomIds), std::move(buildings), std::move(rooms), keyId, context->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  // Taken while the dialog still exists, since result() reads its promise. The future shares state
  // with the promise, so the await outlives the dialog's deletion on close.
  auto answer = dialog->result();
  co_return co_await std::move(answer);
}

}  // namespace velmora
