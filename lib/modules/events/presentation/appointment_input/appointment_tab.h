#pragma once

#include <QWidget>
#include <optional>

#include "modules/events/models/appointment_model.h"
#include "modules/events/state/appointment_input_state.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace velmora {

class AppLocalizations;
class AppSwitch;
class DateField;
class LoadFailurePanel;
class TimeField;
class AppointmentInputNotifier;

// The form of the appointment editor: title, room with its booking kind, all-day switch, start and
// end, description. A read-only appointment (a series) shows the same values as selectable lines.
class AppointmentTab : public QWidget {
  Q_OBJECT
 public:
  explicit AppointmentTab(QWidget* parent = nullptr);

  // Shows the state (the fields follow it without losing the cursor); `stored` is the stored
  // appointment, if any, read-only lines prefer its values.
  void showState(const AppointmentInputState& state, bool readOnly,
                 const std::optional<AppointmentModel>& stored, const AppLocalizations& l10n);
  void showLoading();
  void showLoadError(const QString& message, const AppLocalizations& l10n);

  // Scrolls the room field into view and opens its menu below it.
  void openRoomMenu();
  QMenu* roomMenu() const { return roomMenu_; }

 signals:
  void titleEdited(const QString& title);
  void descriptionEdited(const QString& description);
  void allDayToggled(bool allDay);
  void startDateChosen(const QDate& day);
  void startTimeChosen(int hour, int minute);
  void endDateChosen(const QDate& day);
  void endTimeChosen(int hour, int minute);
  void roomChosen(qint64 roomId, qint64 txtId);
  void retryRequested();
  // Enter in the title field.
  void submitRequested();

 private:
  QWidget* buildForm();
  QWidget* buildReadOnly();
  void fillRoomMenu(const AppointmentInputState& state, const AppLocalizations& l10n);
  void retranslateLabels(const AppLocalizations& l10n);

  QStackedWidget* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  LoadFailurePanel* errorPage_ = nullptr;
  QWidget* formPage_ = nullptr;
  QWidget* readOnlyPage_ = nullptr;

  QLabel* titleLabel_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLabel* roomLabel_ = nullptr;
  QPushButton* room_ = nullptr;
  QMenu* roomMenu_ = nullptr;
  QLabel* allDayLabel_ = nullptr;
  AppSwitch* allDay_ = nullptr;
  QLabel* startDateLabel_ = nullptr;
  DateField* startDate_ = nullptr;
  QLabel* startTimeLabel_ = nullptr;
  TimeField* startTime_ = nullptr;
  QLabel* endDateLabel_ = nullptr;
  DateField* endDate_ = nullptr;
  QLabel* endTimeLabel_ = nullptr;
  TimeField* endTime_ = nullptr;
  QLabel* periodError_ = nullptr;
  QLabel* descriptionLabel_ = nullptr;
  QPlainTextEdit* description_ = nullptr;

  QLabel* seriesHeading_ = nullptr;
  QLabel* readOnlyLines_ = nullptr;

  bool updating_ = false;
};

}  // namespace velmora
