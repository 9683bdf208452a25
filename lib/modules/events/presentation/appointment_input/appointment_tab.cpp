/*
 * Builds the appointment form tab as a stack of four pages: loading, load error, editable form and
 * read-only text. It shows whichever page matches the call the content makes. showState copies a
 * state into the widgets with updating_ set, so the widgets' own change signals are not sent back
 * as edits; only the user's edits leave as titleEdited, roomChosen and the other signals. Labels,
 * locale and date and time formats are reapplied from the localizations on every showState and
 * showLoadError.
 */
#include "modules/events/presentation/appointment_input/appointment_tab.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/utils/color_super_utils.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/events/domain/event_calendar_items.h"
#include "modules/events/domain/room_booking_conflict.h"
#include "modules/events/state/appointment_input_texts.h"
#include "shared/components/app_buttons.h"
#include "shared/components/app_switch.h"
#include "shared/components/date_time_fields.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace texts = appointment_input_texts;

namespace {

// German, like any language the switch does not return for, falls through to the shared Swiss
// German return.
QLocale appointmentLocale(const AppLocalizations& l10n) {
  switch (languageOf(l10n)) {
    case AppLanguage::en:
      return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case AppLanguage::fr:
      return QLocale(QLocale::French, QLocale::Switzerland);
    case AppLanguage::it:
      return QLocale(QLocale::Italian, QLocale::Switzerland);
    case AppLanguage::de:
      break;
  }
  return QLocale(QLocale::German, QLocale::Switzerland);
}

// The locale's pattern for day, month and year (the "yMd" skeleton) in the form a date field
// takes: ICU's "y" is the year in full, which the field writes "yyyy".
QString appointmentDateFormat(const AppLocalizations& l10n) {
  const QString pattern =
      eventSkeletonPattern(QStringLiteral("yMd"), languageOf(l10n), QStringLiteral("d.M.y"));
  QString format;
  // Walks the pattern in runs of one repeated letter. Every run of y, except exactly yy, becomes
  // yyyy; every other run is copied as it stands. For example, d.M.y gives d.M.yyyy, while
  // dd.MM.yy stays as it is.
  for (qsizetype i = 0; i < pattern.size();) {
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run] == pattern[i]) ++run;
    format += pattern[i] == QLatin1Char('y') && run != 2 ? QStringLiteral("yyyy") : pattern.mid(i, run);
    i += run;
  }
  return format;
}

// The 12 x 12 circle in the kind's colour before an entry's text.
QIcon roomKindDot(const QString& colorHex) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ColorSuperUtils::hexToColor(colorHex));
  // The 11-wide ellipse drawn at 0.5 lies inside the 12 x 12 pixmap, with half a pixel free on
  // each side.
  painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
  return QIcon(pixmap);
}

QLabel* appointmentFieldLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // Plain text, so a label whose text contains markup shows it exactly as written.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// The form and read-only pages are built once and kept. The tab starts on the loading page until
// the content calls one of the show methods.
AppointmentTab::AppointmentTab(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  loadingPage_ = new QWidget(pages_);
  auto* loadingLayout = new QVBoxLayout(loadingPage_);
  auto* progress = new QProgressBar(loadingPage_);
  // A range of 0 to 0 makes the bar a busy indicator with no value.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  loadingLayout->addStretch();
  loadingLayout->addWidget(progress);
  loadingLayout->addStretch();
  pages_->addWidget(loadingPage_);

  errorPage_ = new LoadFailurePanel(pages_);
  errorPage_->setObjectName(QStringLiteral("appointmentLoadFailure"));
  connect(errorPage_, &LoadFailurePanel::retryRequested, this, &AppointmentTab::retryRequested);
  pages_->addWidget(errorPage_);

  formPage_ = buildForm();
  pages_->addWidget(formPage_);
  readOnlyPage_ = buildReadOnly();
  pages_->addWidget(readOnlyPage_);
  pages_->setCurrentWidget(loadingPage_);
}

QWidget* AppointmentTab::buildForm() {
  auto* scroll = new QScrollArea(pages_);
  scroll->setObjectName(QStringLiteral("appointmentFormScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* form = new QWidget(scroll);
  auto* grid = new QGridLayout(form);
  grid->setContentsMargins(0, 8, 0, 8);
  grid->setVerticalSpacing(12);
  grid->setHorizontalSpacing(10);

  titleLabel_ = appointmentFieldLabel(form);
  title_ = new QLineEdit(form);
  title_->setObjectName(QStringLiteral("appointmentTitleField"));
  titleLabel_->setBuddy(title_);
  // Each field's change is forwarded only while updating_ is false, so values written by showState
  // never go back to the notifier as edits.
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!updating_) emit titleEdited(text);
  });
  // Return in the title asks for a save, just like the save button.
  connect(title_, &QLineEdit::returnPressed, this, &AppointmentTab::submitRequested);

  roomLabel_ = appointmentFieldLabel(form);
  room_ = new QPushButton(form);
  room_->setObjectName(QStringLiteral("appointment-room-field"));
  room_->setFocusPolicy(Qt::StrongFocus);
  room_->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
  roomLabel_->setBuddy(room_);
  roomMenu_ = new QMenu(room_);
  roomMenu_->setObjectName(QStringLiteral("appointmentRoomMenu"));
  // The button itself holds no choice: picks come from the menu's actions, which fillRoomMenu
  // fills.
  connect(room_, &QPushButton::clicked, this, &AppointmentTab::openRoomMenu);

  allDayLabel_ = appointmentFieldLabel(form);
  allDay_ = new AppSwitch(form);
  allDay_->setObjectName(QStringLiteral("appointmentAllDaySwitch"));
  allDay_->setFocusPolicy(Qt::StrongFocus);
  allDayLabel_->setBuddy(allDay_);
  connect(allDay_, &QAbstractButton::toggled, this, [this](bool on) {
    if (!updating_) emit allDayToggled(on);
  });

  const auto dateEdit = [form](const char* name) {
    auto* edit = new DateField(form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    // Dates are limited to the range 2000-01-01 to 2100-01-01.
    edit->setMinimumDate(QDate(2000, 1, 1));
    edit->setMaximumDate(QDate(2100, 1, 1));
    return edit;
  };
  const auto timeEdit = [form](const char* name) {
    auto* edit = new TimeField(form);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
  };
  startDateLabel_ = appointmentFieldLabel(form);
  startDate_ = dateEdit("appointmentStartDate");
  startTimeLabel_ = appointmentFieldLabel(form);
  startTime_ = timeEdit("appointmentStartTime");
  endDateLabel_ = appointmentFieldLabel(form);
  endDate_ = dateEdit("appointmentEndDate");
  endTimeLabel_ = appointmentFieldLabel(form);
  endTime_ = timeEdit("appointmentEndTime");
  startDateLabel_->setBuddy(startDate_);
  startTimeLabel_->setBuddy(startTime_);
  endDateLabel_->setBuddy(endDate_);
  endTimeLabel_->setBuddy(endTime_);
  connect(startDate_, &QDateTimeEdit::dateChanged, this, [this](QDate day) {
    if (!updating_) emit startDateChosen(day);
  });
  connect(endDate_, &QDateTimeEdit::dateChanged, this, [this](QDate day) {
    if (!updating_) emit endDateChosen(day);
  });
  // The time leaves as hour and minute only; seconds are dropped.
  connect(startTime_, &QDateTimeEdit::timeChanged, this, [this](QTime time) {
    if (!updating_) emit startTimeChosen(time.hour(), time.minute());
  });
  connect(endTime_, &QDateTimeEdit::timeChanged, this, [this](QTime time) {
    if (!updating_) emit endTimeChosen(time.hour(), time.minute());
  });
  periodError_ = new QLabel(form);
  periodError_->setObjectName(QStringLiteral("appointmentPeriodError"));
  periodError_->setTextFormat(Qt::PlainText);
  periodError_->setWordWrap(true);

  descriptionLabel_ = appointmentFieldLabel(form);
  description_ = new QPlainTextEdit(form);
  description_->setObjectName(QStringLiteral("appointmentDescriptionField"));
  // Tab moves focus out of the description instead of inserting a tab character.
  description_->setTabChangesFocus(true);
  description_->setMinimumHeight(72);
  descriptionLabel_->setBuddy(description_);
  // textChanged also fires for setPlainText in showState, which the updating_ check filters out.
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    if (!updating_) emit descriptionEdited(description_->toPlainText());
  });

  // Rows 0 to 4 span both columns. Dates sit in column 0 and times in column 1. Row 12 takes the
  // extra height, so the fields stay at the top.
  grid->addWidget(titleLabel_, 0, 0, 1, 2);
  grid->addWidget(title_, 1, 0, 1, 2);
  grid->addWidget(roomLabel_, 2, 0, 1, 2);
  grid->addWidget(room_, 3, 0, 1, 2);
  auto* allDayRow = new QHBoxLayout();
  allDayRow->addWidget(allDayLabel_);
  allDayRow->addStretch();
  allDayRow->addWidget(allDay_);
  grid->addLayout(allDayRow, 4, 0, 1, 2);
  grid->addWidget(startDateLabel_, 5, 0);
  grid->addWidget(startTimeLabel_, 5, 1);
  grid->addWidget(startDate_, 6, 0);
  grid->addWidget(startTime_, 6, 1);
  grid->addWidget(endDateLabel_, 7, 0);
  grid->addWidget(endTimeLabel_, 7, 1);
  grid->addWidget(endDate_, 8, 0);
  grid->addWidget(endTime_, 8, 1);
  grid->addWidget(periodError_, 9, 0, 1, 2);
  grid->addWidget(descriptionLabel_, 10, 0, 1, 2);
  grid->addWidget(description_, 11, 0, 1, 2);
  grid->setRowStretch(12, 1);

  // The tab order follows the visual order, top to bottom and left to right.
  setTabOrder(title_, room_);
  setTabOrder(room_, allDay_);
  setTabOrder(allDay_, startDate_);
  setTabOrder(startDate_, startTime_);
  setTabOrder(startTime_, endDate_);
  setTabOrder(endDate_, endTime_);
  setTabOrder(endTime_, description_);
  scroll->setWidget(form);
  return scroll;
}

QWidget* AppointmentTab::buildReadOnly() {
  auto* page = new QWidget(pages_);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(12);
  seriesHeading_ = new QLabel(page);
  seriesHeading_->setObjectName(QStringLiteral("appointmentSeriesHeading"));
  seriesHeading_->setTextFormat(Qt::PlainText);
  seriesHeading_->setWordWrap(true);
  QFont heading = seriesHeading_->font();
  heading.setBold(true);
  seriesHeading_->setFont(heading);
  readOnlyLines_ = new QLabel(page);
  readOnlyLines_->setObjectName(QStringLiteral("appointmentReadOnlyLines"));
  readOnlyLines_->setTextFormat(Qt::PlainText);
  readOnlyLines_->setWordWrap(true);
  // The lines are selectable and take focus, so they can be copied with the mouse or the keyboard.
  readOnlyLines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  readOnlyLines_->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(seriesHeading_);
  layout->addWidget(readOnlyLines_);
  layout->addStretch();
  return page;
}

void AppointmentTab::retranslateLabels(const AppLocalizations& l10n) {
  titleLabel_->setText(texts::titleLabel(l10n));
  title_->setPlaceholderText(texts::titleHint(l10n));
  roomLabel_->setText(texts::roomLabel(l10n));
  allDayLabel_->setText(texts::allDayLabel(l10n));
  startDateLabel_->setText(texts::startDateLabel(l10n));
  startTimeLabel_->setText(texts::startTimeLabel(l10n));
  endDateLabel_->setText(texts::endDateLabel(l10n));
  endTimeLabel_->setText(texts::endTimeLabel(l10n));
  descriptionLabel_->setText(texts::descriptionLabel(l10n));
  seriesHeading_->setText(texts::seriesInformation(l10n));
  // showState runs this on every refresh, so the display formats are replaced only when the
  // language gives a different one. The date format comes from the skeleton; the time format is
  // the locale's short one.
  const QLocale locale = appointmentLocale(l10n);
  const QString dateFormat = appointmentDateFormat(l10n);
  const QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
  for (DateField* edit : {startDate_, endDate_}) {
    edit->setLocale(locale);
    if (edit->displayFormat() != dateFormat) edit->setDisplayFormat(dateFormat);
  }
  for (TimeField* edit : {startTime_, endTime_}) {
    edit->setLocale(locale);
    if (edit->displayFormat() != timeFormat) edit->setDisplayFormat(timeFormat);
  }
}

void AppointmentTab::fillRoomMenu(const AppointmentInputState& state, const AppLocalizations& l10n) {
  // Rebuilt from scratch on each editable showState. Clearing drops the previous actions, and each
  // new action emits roomChosen with its entry's room id and type text id.
  roomMenu_->clear();
  for (const RoomModel& entry : state.availableRooms) {
    const QString text = shownServerText(roomEntryText(l10n, entry));
    QAction* action = roomMenu_->addAction(roomKindDot(roomEntryColorHex(entry)), text);
    const qint64 roomId = entry.id;
    const qint64 txtId = entry.appointmentTypeTxtId;
    connect(action, &QAction::triggered, this, [this, roomId, txtId] { emit roomChosen(roomId, txtId); });
  }
}

void AppointmentTab::showLoading() {
  pages_->setCurrentWidget(loadingPage_);
}

void AppointmentTab::showLoadError(const QString& message, const AppLocalizations& l10n) {
  // Labels are retranslated here too, so the hidden form is already in the current language when a
  // retry brings it back.
  retranslateLabels(l10n);
  errorPage_->setTexts(message, texts::retryLabel(l10n));
  pages_->setCurrentWidget(errorPage_);
}

void AppointmentTab::showState(const AppointmentInputState& state, bool readOnly,
                               const std::optional<AppointmentModel>& stored, const AppLocalizations& l10n) {
  // Set first, so none of the widget writes below emit edits. Both the read-only return and the
  // end clear it again.
  updating_ = true;
  retranslateLabels(l10n);
  const RoomModel* entry = state.selectedEntry();
  const QString roomText = shownServerText(selectedRoomText(l10n, state));
  // In read-only mode, the stored appointment's values (set to the opened occurrence by the
  // caller) take precedence over the state's. They are written as labelled lines, and the
  // read-only page is shown.
  if (readOnly) {
    const QString title = stored ? stored->name : state.title;
    const ZoneTime start = stored ? stored->start : state.startDate;
    const ZoneTime end = stored ? stored->end : state.endDate;
    const bool allDay = stored ? stored->fullDay : state.isAllDay;
    const QString description =
        stored ? stored->description.value_or(QString()) : state.description.value_or(QString());
    const QLocale locale = appointmentLocale(l10n);
    // The date is written in the tab's date format and the time in the locale's short format,
    // joined by a space.
    const auto when = [&](const ZoneTime& t) {
      return locale.toString(t.date(), appointmentDateFormat(l10n)) + QLatin1Char(' ') +
             locale.toString(t.time(), QLocale::ShortFormat);
    };
    QStringList lines;
    lines << texts::titleLabel(l10n) + QStringLiteral(": ") + shownServerText(title)
          << texts::roomLabel(l10n) + QStringLiteral(": ") + roomText
          << texts::startDateLabel(l10n) + QStringLiteral(": ") + when(start)
          << texts::endDateLabel(l10n) + QStringLiteral(": ") + when(end)
          << texts::allDayLabel(l10n) + QStringLiteral(": ") +
                 (allDay ? texts::yesLabel(l10n) : texts::noLabel(l10n))
          << texts::descriptionLabel(l10n) + QStringLiteral(": ") + shownServerText(description);
    readOnlyLines_->setText(lines.join(QLatin1Char('\n')));
    pages_->setCurrentWidget(readOnlyPage_);
    updating_ = false;
    return;
  }
  // The title is replaced only when it differs, and only then does the cursor move to its end.
  if (title_->text() != state.title) {
    title_->setText(state.title);
    title_->setCursorPosition(static_cast<int>(state.title.size()));
  }
  fillRoomMenu(state, l10n);
  // With no room text, the field shows the placeholder and no tooltip; with no selected entry, it
  // shows no icon.
  room_->setText(roomText.isEmpty() ? texts::roomPlaceholder(l10n) : roomText);
  room_->setIcon(entry ? roomKindDot(roomEntryColorHex(*entry)) : QIcon());
  room_->setToolTip(roomText.isEmpty() ? QString() : serverToolTip(roomText));
  allDay_->setChecked(state.isAllDay);
  // Only what changed: the user may be typing into a field whose value the state just took.
  const auto showDate = [](DateField* field, QDate day) {
    if (field->date() != day) field->setDate(day);
  };
  const auto showTime = [](TimeField* field, QTime time) {
    if (field->time() != time) field->setTime(time);
  };
  showDate(startDate_, state.startDate.date());
  showTime(startTime_, QTime(state.startDate.hour(), state.startDate.minute()));
  showDate(endDate_, state.endDate.date());
  showTime(endTime_, QTime(state.endDate.hour(), state.endDate.minute()));
  // This is the same period check the content uses to enable save.
  const bool valid = isValidAppointmentPeriod(state.startDate, state.endDate);
  periodError_->setText(valid ? QString() : texts::endBeforeStart(l10n));
  periodError_->setVisible(!valid);
  QPalette errorPalette = periodError_->palette();
  errorPalette.setColor(QPalette::WindowText, currentTheme().colorScheme.error);
  periodError_->setPalette(errorPalette);
  const QString description = state.description.value_or(QString());
  if (description_->toPlainText() != description) description_->setPlainText(description);
  if (pages_->currentWidget() != formPage_) pages_->setCurrentWidget(formPage_);
  updating_ = false;
}

// Scrolls the room field into view and takes focus from whichever widget inside this tab holds it.
// It then gives the menu at least the field's width and opens it 8 pixels below the field's bottom
// edge.
void AppointmentTab::openRoomMenu() {
  // formPage_ is stored as a QWidget, so the cast finds the scroll area that buildForm made.
  if (auto* scroll = qobject_cast<QScrollArea*>(formPage_)) scroll->ensureWidgetVisible(room_);
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
  roomMenu_->setMinimumWidth(room_->width());
  roomMenu_->popup(room_->mapToGlobal(QPoint(0, room_->height() + 8)));
}

}  // namespace velmora
