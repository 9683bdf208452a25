/*
 * Builds the appointment editor's content and keeps it in step with provider state. The
 * constructor lays out the header, the form and detail tabs, the inline error and the button bar,
 * wires each form signal to a call on the appointment input notifier, and ends with
 * binding_.rebuild(). refresh is the binding's callback and also runs after tab switches and
 * whenever the running flag changes; it pushes localizations, the input state, the stored
 * appointment and the detail link into the tabs and buttons. save, send and remove are coroutines
 * that set saving_, await the notifier, and then get `this` back through a ScopeGuard before
 * touching any member. initial_ holds the first state seen, and hasChanges compares the current
 * state with it.
 */
#include "modules/events/presentation/appointment_input/appointment_input_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <string_view>

#include "core/providers/app_localizations_provider.h"
#include "core/services/grpc/providers/connection_outage_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "modules/events/data/events_repository.h"
#include "modules/events/domain/room_booking_conflict.h"
#include "modules/events/events_app.h"
#include "modules/events/presentation/appointment_input/appointment_detail_tab.h"
#include "modules/events/presentation/appointment_input/appointment_tab.h"
#include "modules/events/state/appointment_input_notifier.h"
#include "modules/events/state/appointment_input_texts.h"
#include "modules/events/state/events_stores.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace texts = appointment_input_texts;

namespace {

// The server answered, but holds no web link for the appointment.
bool linkIsMissing(const std::exception_ptr& error) {
  // Rethrows the stored exception only to look at it. A std::exception whose what() equals the
  // repository's missing-link text counts as missing. A null pointer, any other std::exception or
  // a non-standard exception all give false.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string_view(e.what()) == EventsRepository::kMissingAppointmentDetailLink;
  } catch (...) {
  }
  return false;
}

constexpr std::uint32_t kAppointmentCloseIcon = 0xe16a;

// Looks up the edited appointment in the tenant's stored list by id, so refresh can learn whether
// it is read-only. Id 0 is a new appointment and has no stored copy, and an id that is not in the
// list also gives nullopt. The first match wins, and it is returned as a copy that refresh may
// then alter.
std::optional<AppointmentModel> storedEditedAppointment(const std::vector<AppointmentModel>& all,
                                                        int64_t id) {
  if (id == 0) return std::nullopt;
  for (const AppointmentModel& appointment : all)
    if (appointment.id == id) return appointment;
  return std::nullopt;
}

}  // namespace

AppointmentInputContent::AppointmentInputContent(platform::ProviderContainer* container,
                                                 AppointmentInputKey key, std::optional<int64_t> presetRoomId,
                                                 std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      key_(std::move(key)),
      presetRoomId_(presetRoomId),
      done_(std::move(done)),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("appointmentInputContent"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 20);
  layout->setSpacing(8);

  // The dialog's own title row: the close button, and a handle to move the dialog by.
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("appointmentHeader"));
  auto* top = new QHBoxLayout(header);
  top->setContentsMargins(0, 0, 0, 0);
  top->addStretch();
  // The button gets no text here; refresh sets its tooltip in the current language.
  close_ = createIconButton(kAppointmentCloseIcon, QString(), header);
  close_->setObjectName(QStringLiteral("appointmentCloseButton"));
  // The button only emits closeRequested; nothing in this class closes the dialog or calls done_
  // from here.
  connect(close_, &QToolButton::clicked, this, &AppointmentInputContent::closeRequested);
  top->addWidget(close_);
  makeDialogDragHandle(header);
  layout->addWidget(header);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("appointmentTabs"));
  tabs_->setDocumentMode(true);
  form_ = new AppointmentTab(tabs_);
  detail_ = new AppointmentDetailTab(tabs_);
  // Both tab texts start empty. refresh sets them by index, so the form must stay at index 0 and
  // the detail tab at index 1.
  tabs_->addTab(form_, QString());
  tabs_->addTab(detail_, QString());
  layout->addWidget(tabs_, 1);

  // Plain text, and hidden until save puts a room-check failure in it. Each save attempt clears
  // and hides it again first.
  inlineError_ = new QLabel(this);
  inlineError_->setObjectName(QStringLiteral("appointmentInlineError"));
  inlineError_->setTextFormat(Qt::PlainText);
  inlineError_->setWordWrap(true);
  inlineError_->setContentsMargins(16, 0, 16, 0);
  inlineError_->hide();
  layout->addWidget(inlineError_);

  buttonBar_ = new QWidget(this);
  auto* bar = new QHBoxLayout(buttonBar_);
  bar->setContentsMargins(16, 16, 16, 16);
  delete_ = createDangerTextButton(QString(), buttonBar_, UIRegion::dialog);
  delete_->setObjectName(QStringLiteral("appointmentDeleteButton"));
  save_ = createFilledButton(QString(), buttonBar_, UIRegion::dialog);
  save_->setObjectName(QStringLiteral("appointmentSaveButton"));
  bar->addWidget(delete_);
  bar->addStretch();
  bar->addWidget(save_);
  layout->addWidget(buttonBar_);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
  // A tab switch re-runs refresh because the button bar shows only while the form tab is current.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { refresh(); });

  // A retry invalidates only the provider that failed: the input state for the form, or the detail
  // link (keyed by tenant and appointment) for the detail tab.
  connect(form_, &AppointmentTab::retryRequested, this,
          [this] { binding_.invalidate(appointmentInputNotifierProvider(key_)); });
  connect(detail_, &AppointmentDetailTab::retryRequested, this, [this] {
    binding_.invalidate(
        appointmentDetailLinkProvider(AppointmentDetailLinkKey{key_.tenantId, key_.appointmentId}));
  });
  connect(form_, &AppointmentTab::submitRequested, this, [this] { save(); });
  // The notifier is looked up through the binding on every edit rather than held, so each signal
  // below reaches the notifier for key_ as the binding gives it at that moment.
  const auto notifier = [this]() -> AppointmentInputNotifier& {
    return binding_.notifier(appointmentInputNotifierProvider(key_));
  };
  connect(form_, &AppointmentTab::titleEdited, this,
          [notifier](const QString& t) { notifier().updateAppointmentTitle(t); });
  connect(form_, &AppointmentTab::descriptionEdited, this,
          [notifier](const QString& t) { notifier().updateAppointmentDescription(t); });
  connect(form_, &AppointmentTab::allDayToggled, this, [notifier](bool on) { notifier().toggleAllDay(on); });
  connect(form_, &AppointmentTab::startDateChosen, this,
          [notifier](const QDate& d) { notifier().updateAppointmentStartDate(d); });
  connect(form_, &AppointmentTab::endDateChosen, this,
          [notifier](const QDate& d) { notifier().updateAppointmentEndDate(d); });
  connect(form_, &AppointmentTab::startTimeChosen, this, [notifier](int h, int m) {
    notifier().updateAppointmentStartTime(TimeOfDay{h, m});
  });
  connect(form_, &AppointmentTab::endTimeChosen, this, [notifier](int h, int m) {
    notifier().updateAppointmentEndTime(TimeOfDay{h, m});
  });
  connect(form_, &AppointmentTab::roomChosen, this,
          [notifier](qint64 room, qint64 txt) { notifier().updateSelectedRoom(room, txt); });

  // Left until every widget exists, because the binding's callback is refresh, and refresh uses
  // all the widget members built above.
  binding_.rebuild();
}

void AppointmentInputContent::setOccurrence(std::optional<AppointmentOccurrence> occurrence) {
  // The occurrence is stored before the rebuild, so the next refresh already lays it over a
  // read-only stored copy.
  occurrence_ = std::move(occurrence);
  binding_.rebuild();
}

void AppointmentInputContent::refresh() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const auto value = binding_.watch(appointmentInputNotifierProvider(key_));
  std::optional<AppointmentModel> stored =
      storedEditedAppointment(binding_.watch(appointmentNotifierProvider(key_.tenantId)), key_.appointmentId);
  // A new appointment (id 0), or one missing from the stored list, is never read-only.
  const bool readOnly = stored && stored->readOnly;
  // An editable appointment ignores the occurrence: showState reads `stored` only in read-only
  // mode.
  if (readOnly && occurrence_) {
    // Shown only, never sent: the lines tell the occurrence that was opened.
    stored->start = occurrence_->start;
    stored->end = occurrence_->end;
  }

  tabs_->setTabText(0, texts::appointmentTab(l10n));
  tabs_->setTabText(1, texts::detailTab(l10n));
  close_->setToolTip(texts::closeTooltip(l10n));
  delete_->setText(texts::deleteLabel(l10n));
  save_->setText(texts::saveLabel(l10n));
  // The palette is rebuilt on every refresh, so the error colour follows the theme that is current
  // at that moment.
  QPalette errorPalette = inlineError_->palette();
  errorPalette.setColor(QPalette::WindowText, currentTheme().colorScheme.error);
  inlineError_->setPalette(errorPalette);

  // An error wins over any value. An errored state counts as no state: the form shows the load
  // error, and refreshButtons hides the bar.
  const AppointmentInputState* state = value.hasError() ? nullptr : value.valueOrNull();
  if (value.hasError())
    form_->showLoadError(texts::loadFailed(l10n), l10n);
  else if (state)
    form_->showState(*state, readOnly, stored, l10n);
  else
    form_->showLoading();
  if (state) {
    // What the editor opened with, taken before anything can be typed.
    if (!initial_) initial_ = comparable(*state);
    // Called on every refresh that has a state, but it acts at most once because it clears
    // presetRoomId_ first.
    presetRoom(*state);
  }

  // A new appointment has no detail page, so no link provider is watched for it.
  if (key_.appointmentId == 0) {
    detail_->showLink(std::nullopt, l10n);
  } else {
    const auto link = binding_.watch(
        appointmentDetailLinkProvider(AppointmentDetailLinkKey{key_.tenantId, key_.appointmentId}));
    // There are four cases: a missing link shows no page, any other error shows the retry panel,
    // and a value shows the page. While the link is still loading, no call is made, so the tab
    // keeps what it showed last.
    if (link.hasError() && linkIsMissing(link.error()))
      detail_->showLink(std::nullopt, l10n);  // an appointment without a link is not a failure
    else if (link.hasError())
      detail_->showLinkFailed(l10n);
    else if (link.valueOrNull())
      detail_->showLink(*link.valueOrNull(), l10n);
  }
  refreshButtons(state, readOnly);
}

// The bar shows only with a loaded, editable state and the form tab current. With no state, it
// returns after hiding the bar and leaves the buttons untouched. Delete is hidden for a new
// appointment. Both buttons are disabled while saving_ is set, and save also needs the same period
// check that drives the tab's period error.
void AppointmentInputContent::refreshButtons(const AppointmentInputState* state, bool readOnly) {
  const bool onForm = tabs_->currentWidget() == form_;
  buttonBar_->setVisible(state && !readOnly && onForm);
  if (!state) return;
  delete_->setVisible(!state->isNew());
  delete_->setEnabled(!saving_);
  save_->setEnabled(!saving_ && isValidAppointmentPeriod(state->startDate, state->endDate));
}

// The preset room is used at most once: presetRoomId_ is cleared before anything else, so a state
// that already has a room, or a room list without that id, drops it for good. The first matching
// entry is chosen on a zero-delay timer, so the notifier is not changed from inside refresh. The
// QPointer skips the call if the content is gone by the time it fires.
void AppointmentInputContent::presetRoom(const AppointmentInputState& state) {
  if (!presetRoomId_) return;
  const int64_t roomId = *presetRoomId_;
  presetRoomId_.reset();
  if (state.hasRoom()) return;
  for (const RoomModel& entry : state.availableRooms) {
    if (entry.id != roomId) continue;
    const int64_t txtId = entry.appointmentTypeTxtId;  // the request entry comes first
    QPointer<AppointmentInputContent> self(this);
    QTimer::singleShot(0, this, [self, roomId, txtId] {
      if (!self) return;
      self->binding_.notifier(appointmentInputNotifierProvider(self->key_)).updateSelectedRoom(roomId, txtId);
      // Taken into initial_ right after it is chosen, so the preset room is not reported as a
      // change by hasChanges.
      self->takePresetRoomIntoInitial();
    });
    return;
  }
}

// The state comes by value, so clearing its room list never touches the caller's state.
AppointmentInputState AppointmentInputContent::comparable(AppointmentInputState state) {
  state.availableRooms.clear();
  return state;
}

// The room the editor was opened for is part of what the user found; what was typed meanwhile
// is not.
void AppointmentInputContent::takePresetRoomIntoInitial() {
  const auto value = binding_.read(appointmentInputNotifierProvider(key_));
  const AppointmentInputState* state = value.hasError() ? nullptr : value.valueOrNull();
  // Nothing is adjusted without a state or initial_. Only the room, its type text and its colour
  // are copied, so a title typed before the timer fired still counts as a change.
  if (!state || !initial_) return;
  initial_->selectedRoomId = state->selectedRoomId;
  initial_->txtAppointmentTyp = state->txtAppointmentTyp;
  initial_->color = state->color;
}

bool AppointmentInputContent::hasChanges() {
  // After a successful save or delete (finished_), or before any state has arrived, there is
  // nothing to lose. An errored or still-missing state also reports no change.
  if (finished_ || !initial_) return false;
  const auto value = binding_.read(appointmentInputNotifierProvider(key_));
  const AppointmentInputState* state = value.hasError() ? nullptr : value.valueOrNull();
  return state && comparable(*state) != *initial_;
}

void AppointmentInputContent::finishRunning() {
  // Every path that ends a save or delete, with the widget still alive, comes through here so that
  // the buttons enable again.
  saving_ = false;
  refresh();
}

// Re-entry is refused while a save is running or after the editor has finished. The form is read
// once and copied, so later typing cannot change what gets checked and sent. A warning stops the
// save before saving_ is set. A new appointment then awaits the room check, and possibly a
// question; an existing one goes straight to send.
QCoro::Task<void> AppointmentInputContent::save() {
  if (saving_ || finished_) co_return;
  // After each co_await, scope.get() must be asked again. It gives null once the content has been
  // destroyed, and after that no member may be touched.
  const platform::ScopeGuard<AppointmentInputContent> scope(&binding_.container(), this);
  AppointmentInputContent* self = this;
  inlineError_->clear();
  inlineError_->hide();
  const auto value = binding_.read(appointmentInputNotifierProvider(key_));
  if (value.hasError() || !value.valueOrNull()) co_return;
  const AppointmentInputState form = *value.valueOrNull();
  const AppLocalizations& l10n = *binding_.read(appLocalizationsProvider);
  AppMessageBus& messages = binding_.notifier(appMessageBusProvider);
  // A selectRoom warning shows the room text; any other warning shows the title text.
  if (const auto warning = appointmentSaveWarning(form)) {
    messages.warning(*warning == AppointmentInputWarning::selectRoom ? texts::selectRoomWarning(l10n)
                                                                     : texts::enterTitleWarning(l10n));
    co_return;
  }
  // Set before the first await, so the buttons disable and a second click returns at once.
  saving_ = true;
  refresh();
  if (form.isNew()) {
    // The room check's outcome is told, and asked about, only while the appointment's parish shows.
    const TenantMessages parish(&binding_.container(), key_.tenantId);
    auto check = binding_.notifier(appointmentInputNotifierProvider(key_)).checkRoomAvailability();
    const RoomAvailability availability = co_await std::move(check);
    self = scope.get();
    if (!self) co_return;
    // Any result other than free, met while another parish is shown, ends the attempt silently and
    // keeps the form as typed.
    if (availability != RoomAvailability::free && !parish.shown()) {
      // Nothing is saved unasked: the form waits for the user's way back.
      self->finishRunning();
      co_return;
    }
    // A failed check is shown inline under the tabs, not through the message bus.
    if (availability == RoomAvailability::failed) {
      self->inlineError_->setText(texts::availabilityFailed(l10n));
      self->inlineError_->show();
      self->finishRunning();
      co_return;
    }
    // When no entry is selected, the room name falls back to a generic word. The question has
    // three outcomes: no answer ends the attempt, false goes back to the room menu, and true falls
    // through to send just like a free room.
    if (availability == RoomAvailability::taken) {
      const RoomModel* entry = form.selectedEntry();
      const QString name = entry ? entry->name : texts::roomWord(l10n);
      auto ask =
          showConfirmationChoice(self, texts::roomOccupiedTitle(l10n), texts::roomOccupiedMessage(l10n, name),
                                 texts::backToRoomSelection(l10n), texts::createAnyway(l10n));
      const std::optional<bool> choice = co_await std::move(ask);
      self = scope.get();
      if (!self) co_return;
      if (!choice) {
        self->finishRunning();
        co_return;
      }
      if (!*choice) {
        self->finishRunning();
        // Called after finishRunning, so the buttons are enabled again before the room menu opens.
        self->backToRoomSelection();
        co_return;
      }
    }
  }
  // Awaited on self, which was re-read after the last await, so save's task completes only once
  // the outcome has been told.
  co_await self->send();
}

// Sets saving_ and refreshes on its own, then awaits the notifier's save. The failure text is
// built before the await, in the language that was current when the save started.
QCoro::Task<void> AppointmentInputContent::send() {
  const platform::ScopeGuard<AppointmentInputContent> scope(&binding_.container(), this);
  // A refusal is told only while the appointment's parish is the one shown.
  const TenantMessages messages(&binding_.container(), key_.tenantId);
  saving_ = true;
  refresh();
  const AppLocalizations& l10n = *binding_.read(appLocalizationsProvider);
  const QString failed = texts::saveFailed(l10n);
  auto task = binding_.notifier(appointmentInputNotifierProvider(key_)).saveAppointment();
  const bool saved = co_await std::move(task);
  AppointmentInputContent* self = scope.get();
  if (!self) co_return;
  self->finishRunning();
  // When the tenant-scoped messages give no bus, a success still finishes and calls done_, and a
  // failure ends without any message.
  AppMessageBus* bus = messages.bus();
  if (saved) {
    if (bus && self->failureMessage_ >= 0) bus->dismiss(self->failureMessage_);
    self->failureMessage_ = -1;
    // Set before done_ runs: from here on, hasChanges reports nothing, and save and remove return
    // at once.
    self->finished_ = true;
    if (self->done_) self->done_();
    co_return;
  }
  if (!bus) co_return;
  // One failure, one card: this editor's. A backend found away meanwhile shows in the status bar.
  if (platform::ProviderContainer* live = messages.container())
    live->notifier(connectionOutageProvider).toldByCaller();
  // One message for the failures of this editor: the last one replaces an earlier one.
  if (self->failureMessage_ >= 0) bus->dismiss(self->failureMessage_);
  self->failureMessage_ = bus->error(failed);
}

void AppointmentInputContent::backToRoomSelection() {
  // Switching to the form first makes the room field visible again and lets the button bar show.
  tabs_->setCurrentWidget(form_);
  // After the tab switch has been laid out, so the menu opens below the field where it now is.
  QTimer::singleShot(0, form_, [form = QPointer<AppointmentTab>(form_)] {
    if (form) form->openRoomMenu();
  });
}

// Like save, it refuses re-entry and reads the state once; a new appointment has nothing to
// delete. The question, which names the state's title, is awaited before saving_ is set. A failed
// delete only enables the buttons again; a success sets finished_ and calls done_.
QCoro::Task<void> AppointmentInputContent::remove() {
  if (saving_ || finished_) co_return;
  const platform::ScopeGuard<AppointmentInputContent> scope(&binding_.container(), this);
  const auto value = binding_.read(appointmentInputNotifierProvider(key_));
  if (value.hasError() || !value.valueOrNull() || value.valueOrNull()->isNew()) co_return;
  const AppLocalizations& l10n = *binding_.read(appLocalizationsProvider);
  auto ask = showConfirmationDialog(this, texts::deleteTitle(l10n),
                                    texts::deleteMessage(l10n, value.valueOrNull()->title),
                                    texts::cancelLabel(l10n), texts::deleteLabel(l10n));
  const bool confirmed = co_await std::move(ask);
  AppointmentInputContent* self = scope.get();
  if (!self || !confirmed) co_return;
  self->saving_ = true;
  self->refresh();
  auto task = scope.container()->notifier(appointmentInputNotifierProvider(self->key_)).deleteAppointment();
  const bool deleted = co_await std::move(task);
  self = scope.get();
  if (!self) co_return;
  self->finishRunning();
  if (!deleted) co_return;
  self->finished_ = true;
  if (self->done_) self->done_();
}

}  // namespace velmora
