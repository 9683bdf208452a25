/*
 * Opens the appointment editor in an app dialog. showAppointmentDialog finds the provider
 * container from the context widget, builds a content builder from the request, sizes the frame
 * from the context's window, and awaits the dialog. Inside the dialog, the builder turns the
 * request into an input key, a preset room and an occurrence. It then creates the content with a
 * done callback that pops the dialog, plus an unsaved-changes guard that the content's close
 * button goes through.
 */
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "core/providers/app_localizations_provider.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "platform/state/consumer_binding.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"

namespace velmora {

namespace {

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
DialogContentBuilder appointmentEditorContent(platform::ProviderContainer* container,
                                              const AppointmentEditorRequest& request) {
  AppointmentInputKey key;
  key.appointmentId = request.appointmentId;
  key.tenantId = request.tenantId;
  // Only a new appointment carries its dates in the key. For an existing appointment, the
  // request's dates describe the picked occurrence instead.
  if (request.appointmentId == 0) {
    key.startDate = request.startDate;
    key.endDate = request.endDate;
  }
  // A preset room applies only to a new appointment.
  const std::optional<int64_t> room = request.appointmentId == 0 ? request.roomId : std::nullopt;
  std::optional<AppointmentOccurrence> occurrence;
  // The end defaults to the start: a start of 10:00 with no end gives an occurrence of 10:00 to
  // 10:00.
  if (request.appointmentId != 0 && request.startDate)
    occurrence = AppointmentOccurrence{*request.startDate, request.endDate.value_or(*request.startDate)};
  return [container, key, room, occurrence](AppDialog& dialog) -> QWidget* {
    // The QPointer lets done_ skip pop(true) when the dialog is already gone.
    QPointer<AppDialog> owner(&dialog);
    auto* content = new AppointmentInputContent(
        container, key, room,
        [owner] {
          if (owner) owner->pop(true);
        },
        &dialog);
    content->setOccurrence(occurrence);
    content->setMinimumSize(320, 200);
    content->setMaximumWidth(900);
    // Escape, the window's close and the editor's own close button ask before typed data goes.
    const QPointer<AppointmentInputContent> shown(content);
    // The guard asks hasChanges through a QPointer, so a destroyed content counts as unchanged.
    // Its texts are read from the container when needed, in the language current at that moment.
    auto* guard = new UnsavedChangesGuard(
        &dialog, [shown] { return shown && shown->hasChanges(); },
        [container] { return unsavedChangesMessage(*container->read(appLocalizationsProvider)); },
        [container]() -> const AppLocalizations& { return *container->read(appLocalizationsProvider); });
    // The close button goes through the same guard as Escape; the task returned by requestClose is
    // dropped.
    QObject::connect(content, &AppointmentInputContent::closeRequested, guard, [guard] {
      auto task = guard->requestClose();
      (void)task;
    });
    return content;
  };
}

// The frame: 16 from the window's sides on narrow windows, else 15 % of its width; 10 % of its
// height above and below; at most 900 wide.
AppDialogOptions appointmentEditorOptions(const QWidget* context) {
  const QWidget* window = context ? context->window() : nullptr;
  // Without a context or a window, the frame is sized as if the window were 1280 x 820.
  const QSize area = window ? window->size() : QSize(1280, 820);
  // For example, a width of 1000 gives an inset of 150 and a content width of 700; a width of 500
  // gives 468; a width of 1400 gives 980, which is clamped to 900. A height of 820 gives 656.
  const int inset = area.width() < 600 ? 16 : static_cast<int>(area.width() * 0.15);
  AppDialogOptions options;
  options.contentHasTitleBar = true;  // the editor's row with its close button
  options.maxContentSize = QSize(std::clamp(area.width() - 2 * inset, 320, 900),
                                 std::max(200, static_cast<int>(area.height() * 0.8)));
  return options;
}

}  // namespace

QCoro::Task<void> showAppointmentDialog(QWidget* context, AppointmentEditorRequest request) {
  platform::ProviderContainer* container = context ? platform::providerContainerOf(context) : nullptr;
  // Without a container, the task completes at once and nothing is shown.
  if (!container) co_return;
  auto shown =
      showAppDialog(context, appointmentEditorContent(container, request), appointmentEditorOptions(context));
  co_await std::move(shown);
}

}  // namespace velmora
