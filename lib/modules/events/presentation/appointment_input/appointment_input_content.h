#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/shell/app_message/app_message.h"
#include "modules/events/state/appointment_input_state.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace velmora {

class AppointmentDetailTab;
class AppointmentTab;

// The day and time of one occurrence of an appointment (a member of a series).
struct AppointmentOccurrence {
  ZoneTime start;
  ZoneTime end;
};

// The appointment editor's content: the form and detail tabs, the inline error and the buttons,
// with the save flow (warnings, the room check of a new appointment with its question, saving)
// and the delete question. `done` runs once the appointment is saved or deleted, or on close.
class AppointmentInputContent : public QWidget {
  Q_OBJECT
 public:
  AppointmentInputContent(platform::ProviderContainer* container, AppointmentInputKey key,
                          std::optional<int64_t> presetRoomId, std::function<void()> done,
                          QWidget* parent = nullptr);

  const AppointmentInputKey& key() const { return key_; }
  // The occurrence the editor was opened on: a series shown read-only gives its start and end
  // instead of those of the series' first member.
  void setOccurrence(std::optional<AppointmentOccurrence> occurrence);
  QTabWidget* tabs() const { return tabs_; }
  AppointmentTab* form() const { return form_; }
  AppointmentDetailTab* detail() const { return detail_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* deleteButton() const { return delete_; }
  QToolButton* closeButton() const { return close_; }
  bool isSaving() const { return saving_; }
  // Whether the form differs from what it showed first (what was typed would be lost on close).
  bool hasChanges();

  QCoro::Task<void> save();
  QCoro::Task<void> remove();

 signals:
  // The close button was pressed; the dialog decides whether to ask first.
  void closeRequested();

 private:
  void refresh();
  void refreshButtons(const AppointmentInputState* state, bool readOnly);
  void presetRoom(const AppointmentInputState& state);
  // The form as the user found it, compared without the room list (which reloads).
  static AppointmentInputState comparable(AppointmentInputState state);
  void takePresetRoomIntoInitial();
  // Sends the form and tells the outcome. The editor's own save sends it again after a failure
  // (the editor is window-modal: a link on the window behind it could not be reached); the
  // failure's message goes once a later save succeeded.
  QCoro::Task<void> send();
  void finishRunning();
  void backToRoomSelection();

  AppointmentInputKey key_;
  std::optional<int64_t> presetRoomId_;
  std::optional<AppointmentOccurrence> occurrence_;
  std::function<void()> done_;
  bool saving_ = false;
  bool finished_ = false;
  std::optional<AppointmentInputState> initial_;
  // The message of the last failed save, while it may still be shown.
  int failureMessage_ = -1;
  QTabWidget* tabs_ = nullptr;
  AppointmentTab* form_ = nullptr;
  AppointmentDetailTab* detail_ = nullptr;
  QLabel* inlineError_ = nullptr;
  QWidget* buttonBar_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* save_ = nullptr;
  QToolButton* close_ = nullptr;
  platform::ConsumerBinding binding_;  // declared last: it goes first
};

}  // namespace velmora
