/*
 * Builds the form for creating or editing one hour entry of a tenant, driven by the
 * worktimeInputProvider notifier. A stacked layout switches between a busy page, an error label
 * and the form; start loads the entry, seeds km and remark and snapshots the user's choices, and
 * render does nothing until then. Later provider changes re-render the selector's four levels and
 * either the work or the time-off fields, depending on the selected article. Selections, times and
 * dates go to the notifier, while km and remark stay here until submit saves everything through
 * HourEntryActions. hasChanges compares against the snapshot for the unsaved-changes guard.
 */
#include "modules/worktime/presentation/work_input/worktime_input_content.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "modules/worktime/presentation/worktime_texts.h"
#include "modules/worktime/state/hour_entry_actions.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_input_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/controls/super_time_picker/super_time_picker.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Plain-text format keeps server or user text from being read as rich text.
QLabel* formLabel(QWidget* parent, const QString& name = {}) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

// Reduces any list of items with id and name to the selector's (id, name) pairs, keeping their
// order.
template <class T>
std::vector<std::pair<int64_t, QString>> formEntries(const std::vector<T>& items) {
  std::vector<std::pair<int64_t, QString>> out;
  for (const auto& item : items) out.emplace_back(item.id, item.name);
  return out;
}

// render checks this before isWork, so an article matching both counts as time off.
bool isTimeOff(const ProjectArticleModel& a) {
  return a.txtSysWorktype == QLatin1String("ferien") || a.txtSysProductiv == QLatin1String("absenz");
}
bool isWork(const ProjectArticleModel& a) {
  return a.txtSysProductiv == QLatin1String("produktiv") || a.txtSysProductiv == QLatin1String("unproduktiv");
}

// The user's choices of a form state: the lists, the rules' message and the configuration go.
WorktimeInputState worktimeChoice(WorktimeInputState state) {
  // Every field the user does not set is cleared or fixed, so comparing two results shows only
  // differences in the user's choices.
  state.projectList.clear();
  state.projectStructureList.clear();
  state.projectSegmentList.clear();
  state.projectArticleList.clear();
  state.validationMessage.reset();
  state.config.reset();
  state.maxWorkHoursPerDay = 0;
  state.isEditable = true;
  return state;
}

}  // namespace

// hourDataId 0 means a new entry throughout. dialog may be null; then no guard is installed and a
// successful save closes nothing.
WorktimeInputContent::WorktimeInputContent(platform::ProviderContainer* container, int64_t tenantId,
                                           int64_t hourDataId, const ZoneTime& date, HourEntryType type,
                                           AppDialog* dialog, QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      hourDataId_(hourDataId),
      date_(date),
      type_(type),
      dialog_(dialog),
      binding_(
          this, [this] { render(); }, container) {
  setObjectName(QStringLiteral("worktimeInputContent"));
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  if (dialog) {
    // Escape and the dialog's close ask before what was entered goes.
    const QPointer<WorktimeInputContent> self(this);
    // The QPointer lets the check run safely after this widget is destroyed; no prompt appears
    // while a save is pending.
    new UnsavedChangesGuard(
        dialog, [self] { return self && !self->saving_ && self->hasChanges(); },
        [container] { return unsavedChangesMessage(*container->read(appLocalizationsProvider)); },
        [container]() -> const AppLocalizations& { return *container->read(appLocalizationsProvider); });
  }
  // Three pages: busy until loading ends, error text on a provider error, and otherwise the form.
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  error_ = formLabel(this, QStringLiteral("worktimeInputError"));
  error_->setWordWrap(true);
  stack_->addWidget(error_);

  form_ = new QWidget(this);
  auto* column = new QVBoxLayout(form_);
  // The dialog or page pads the form already.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  noProjects_ = formLabel(form_, QStringLiteral("worktimeInputNoProjects"));
  noProjects_->setAlignment(Qt::AlignCenter);
  noProjects_->setText(worktimeText(l10n, "Keine Projekte verfügbar", "No projects available",
                                    "Aucun projet disponible", "Nessun progetto disponibile"));
  column->addWidget(noProjects_);
  selector_ = new WorktimeProjectSelector(form_);
  column->addWidget(selector_);
  // The selector reports only an id; it is looked up in the current list so the notifier gets the
  // whole item. An id no longer listed is ignored.
  connect(selector_, &WorktimeProjectSelector::chosen, this, [this](int level, qint64 id) {
    auto& input = container_->notifier(worktimeInputProvider(tenantId_));
    const WorktimeInputState* s = input.current();
    if (!s) return;
    switch (level) {
      case 0:
        for (const auto& p : s->projectList)
          if (p.id == id) return input.selectProject(p);
        break;
      case 1:
        for (const auto& p : s->projectStructureList)
          if (p.id == id) return input.selectProjectStructure(p);
        break;
      case 2:
        for (const auto& p : s->projectSegmentList)
          if (p.id == id) return input.selectProjectSegment(p);
        break;
      default:
        for (const auto& p : s->projectArticleList)
          if (p.id == id) return input.selectProjectArticle(p);
        break;
    }
  });

  fields_ = new QWidget(form_);
  auto* fieldsColumn = new QVBoxLayout(fields_);
  fieldsColumn->setContentsMargins(0, 0, 0, 0);
  noArticle_ = formLabel(fields_, QStringLiteral("worktimeInputNoArticle"));
  noArticle_->setText(worktimeText(l10n, "Bitte Artikel wählen", "Please select an article",
                                   "Veuillez sélectionner un article", "Seleziona un articolo"));
  noArticle_->setContentsMargins(8, 8, 8, 8);
  fieldsColumn->addWidget(noArticle_);

  // The work fields.
  workForm_ = new QWidget(fields_);
  workForm_->setObjectName(QStringLiteral("worktimeWorkForm"));
  auto* work = new QVBoxLayout(workForm_);
  work->setContentsMargins(0, 0, 0, 0);
  modeRow_ = new QWidget(workForm_);
  auto* modeLayout = new QHBoxLayout(modeRow_);
  modeLayout->setContentsMargins(0, 0, 0, 0);
  mode_ = new QCheckBox(worktimeText(l10n, "Zeitraum bestimmen:", "Define period:", "Définir la période :",
                                     "Definisci periodo:"),
                        modeRow_);
  mode_->setObjectName(QStringLiteral("worktimeInputMode"));
  modeLayout->addWidget(mode_);
  work->addWidget(modeRow_);
  // clicked, unlike toggled, is not emitted by render's setChecked, so rendering does not feed
  // back into the notifier; the same holds for lunch.
  connect(mode_, &QCheckBox::clicked, this, [this](bool on) {
    container_->notifier(worktimeInputProvider(tenantId_)).toggleTimeSpaceWithBreak(on);
  });
  // In a window 800 or more wide the four fields stand in one row, each under its caption, so
  // the whole form with its save button fits the dialog; narrower, one below the other.
  const QWidget* host = dialog ? dialog->parentWidget() : parent;
  // The width is read once here; later resizing does not rearrange the fields.
  const bool oneRow = host && host->window()->width() >= 800;
  auto* timesRow = new QGridLayout;
  timesRow->setHorizontalSpacing(12);
  timesRow->setVerticalSpacing(oneRow ? 4 : 8);
  // In the stacked arrangement the buttons' column takes the extra width.
  if (!oneRow) timesRow->setColumnStretch(1, 1);
  const QString timeLabels[4] = {
      worktimeText(l10n, "Von", "From", "De", "Da"), worktimeText(l10n, "Bis", "To", "À", "A"),
      worktimeText(l10n, "Pause", "Break", "Pause", "Pausa"),
      worktimeText(l10n, "Arbeitszeit", "Working hours", "Temps de travail", "Ore lavorative")};
  static const char* const timeNames[4] = {"worktimeInputFrom", "worktimeInputTo", "worktimeInputBreak",
                                           "worktimeInputTotal"};
  for (int i = 0; i < 4; ++i) {
    auto* caption = formLabel(workForm_);
    caption->setText(timeLabels[i]);
    timeCaptions_[i] = caption;
    times_[i] = new QPushButton(workForm_);
    times_[i]->setObjectName(QString::fromLatin1(timeNames[i]));
    times_[i]->setProperty(ButtonVariant::kProperty, ButtonVariant::kOutlined);
    times_[i]->setIcon(AppIcons::icon(0xE03A));
    times_[i]->setAccessibleName(timeLabels[i]);
    if (oneRow) {
      timesRow->addWidget(caption, 0, i);
      timesRow->addWidget(times_[i], 1, i);
      timesRow->setColumnStretch(i, 1);
    } else {
      timesRow->addWidget(caption, i, 0);
      timesRow->addWidget(times_[i], i, 1);
    }
    connect(times_[i], &QPushButton::clicked, this, [this, i, label = timeLabels[i]] {
      const WorktimeInputState* s = container_->notifier(worktimeInputProvider(tenantId_)).current();
      if (!s) return;
      // Index order is start, end, break, total hours, the same as in pickTime.
      const TimeOfDay current = i == 0   ? s->startTime
                                : i == 1 ? s->endTime
                                : i == 2 ? s->breakDuration
                                         : s->totalHours;
      // The picker answers later, so its callback goes through the guard and drops the value if
      // this widget is gone.
      const platform::ScopeGuard<WorktimeInputContent> scope(container_, this);
      auto task = showCustomTimePicker(window(), label, WorktimeInputRules::interval(*s), current,
                                       [scope, i](TimeOfDay picked) {
                                         if (auto* self = scope.get()) self->pickTime(i, picked);
                                       });
      (void)task;
    });
  }
  work->addLayout(timesRow);
  lunch_ = new QCheckBox(worktimeText(l10n, "Mittagessen:", "Lunch:", "Déjeuner :", "Pranzo:"), workForm_);
  lunch_->setObjectName(QStringLiteral("worktimeInputLunch"));
  work->addWidget(lunch_);
  connect(lunch_, &QCheckBox::clicked, this,
          [this](bool on) { container_->notifier(worktimeInputProvider(tenantId_)).toggleLunch(on); });
  km_ = new QLineEdit(workForm_);
  km_->setObjectName(QStringLiteral("worktimeInputKm"));
  // Only integers up to 100000 can be typed; an empty field counts as 0 km.
  km_->setValidator(new QIntValidator(0, 100000, km_));
  km_->setPlaceholderText(worktimeText(l10n, "Wie weit bist du gefahren?", "How far did you drive?",
                                       "Quelle distance avez-vous parcourue ?",
                                       "Quanta distanza hai percorso?"));
  km_->setAccessibleName(worktimeText(l10n, "Kilometer", "Kilometers", "Kilomètres", "Chilometri"));
  work->addWidget(km_);
  // km and remark are held here, not in the notifier, and passed on only at submit.
  connect(km_, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    km_value_ = ok ? value : 0;
  });
  remark_ = new QPlainTextEdit(workForm_);
  remark_->setObjectName(QStringLiteral("worktimeInputRemark"));
  remark_->setPlaceholderText(worktimeText(l10n, "Bemerkung hier eingeben", "Enter remark here",
                                           "Saisir une remarque ici", "Inserisci qui una nota"));
  remark_->setAccessibleName(worktimeText(l10n, "Bemerkung", "Remark", "Remarque", "Nota"));
  remark_->setTabChangesFocus(true);
  // Fixed to five lines of text plus padding.
  remark_->setFixedHeight(remark_->fontMetrics().lineSpacing() * 5 + 12);
  work->addWidget(remark_);
  connect(remark_, &QPlainTextEdit::textChanged, this, [this] { remarkValue_ = remark_->toPlainText(); });
  fieldsColumn->addWidget(workForm_);

  // The time-off fields.
  timeOffForm_ = new QWidget(fields_);
  timeOffForm_->setObjectName(QStringLiteral("worktimeTimeOffForm"));
  auto* timeOff = new QVBoxLayout(timeOffForm_);
  timeOff->setContentsMargins(0, 0, 0, 0);
  timeOff->setSpacing(12);
  calendar_ = new QCalendarWidget(timeOffForm_);
  calendar_->setObjectName(QStringLiteral("worktimeInputCalendar"));
  calendar_->setFirstDayOfWeek(Qt::Monday);
  calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  timeOff->addWidget(calendar_);
  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) {
    const ZoneTime day = AppTime::fromWallClock(date);
    auto& input = container_->notifier(worktimeInputProvider(tenantId_));
    // A new entry picks a range: the first click its start, the second its end.
    if (hourDataId_ == 0 && rangeAnchor_ && *rangeAnchor_ <= day) {
      input.selectDateRange(*rangeAnchor_, day);
      rangeAnchor_.reset();
    } else {
      input.selectDateRange(day, day);
      if (hourDataId_ == 0) rangeAnchor_ = day;
    }
  });
  auto* range = new QHBoxLayout;
  from_ = formLabel(timeOffForm_, QStringLiteral("worktimeInputRangeFrom"));
  to_ = formLabel(timeOffForm_, QStringLiteral("worktimeInputRangeTo"));
  range->addWidget(from_, 1);
  range->addWidget(to_, 1);
  timeOff->addLayout(range);
  timeOffTotal_ = new QPushButton(timeOffForm_);
  timeOffTotal_->setObjectName(QStringLiteral("worktimeInputTimeOffTotal"));
  timeOffTotal_->setProperty(ButtonVariant::kProperty, ButtonVariant::kOutlined);
  timeOff->addWidget(timeOffTotal_);
  // Time off edits only total hours, so the picker writes slot 3.
  connect(timeOffTotal_, &QPushButton::clicked, this, [this, label = timeLabels[3]] {
    const WorktimeInputState* s = container_->notifier(worktimeInputProvider(tenantId_)).current();
    if (!s) return;
    const platform::ScopeGuard<WorktimeInputContent> scope(container_, this);
    auto task = showCustomTimePicker(window(), label, WorktimeInputRules::interval(*s), s->totalHours,
                                     [scope](TimeOfDay picked) {
                                       if (auto* self = scope.get()) self->pickTime(3, picked);
                                     });
    (void)task;
  });
  auto* note = formLabel(timeOffForm_);
  note->setText(QStringLiteral("Der Wert wird für jeden buchbaren Tag im ausgewählten Zeitraum verwendet."));
  note->setWordWrap(true);
  timeOff->addWidget(note);
  fieldsColumn->addWidget(timeOffForm_);
  column->addWidget(fields_);

  // render hides save when the entry is not editable and disables it while saving.
  save_ = new QPushButton(worktimeText(l10n, "Eintragen", "Submit", "Enregistrer", "Registra"), form_);
  save_->setObjectName(QStringLiteral("worktimeInputSave"));
  save_->setProperty(ButtonVariant::kProperty, ButtonVariant::kFilled);
  QFont saveFont = save_->font();
  saveFont.setBold(true);
  saveFont.setPixelSize(16);
  save_->setFont(saveFont);
  column->addWidget(save_);
  connect(save_, &QPushButton::clicked, this, [this] {
    auto task = submit();
    (void)task;
  });
  stack_->addWidget(form_);
  // The busy page shows until start finishes; render chooses the form afterwards.
  stack_->setCurrentWidget(busy_);
  auto task = start();
  (void)task;
}

QPushButton* WorktimeInputContent::timeButton(int which) const {
  // Indexes outside 0 to 3 give null instead of reading past times_.
  return which >= 0 && which < 4 ? times_[which] : nullptr;
}

// The holiday or absence preselection runs before the snapshot, so it does not count as a change.
QCoro::Task<void> WorktimeInputContent::start() {
  const platform::ScopeGuard<WorktimeInputContent> scope(container_, this);
  auto loading = container_->notifier(worktimeInputProvider(tenantId_)).loadData(hourDataId_, date_);
  co_await std::move(loading);
  WorktimeInputContent* self = scope.get();
  if (!self) co_return;
  auto& input = scope.container()->notifier(worktimeInputProvider(self->tenantId_));
  if (self->hourDataId_ == 0 && self->type_ == HourEntryType::holiday) input.trySelectHoliday();
  if (self->hourDataId_ == 0 && self->type_ == HourEntryType::absence) input.trySelectAbsence();
  if (const WorktimeInputState* s = input.current()) {
    // 0 km shows as an empty field with its placeholder, while km_value_ holds 0.
    self->km_->setText(s->initialKm != 0 ? QString::number(s->initialKm) : QString());
    self->km_value_ = s->initialKm;
    self->remark_->setPlainText(s->initialComment);
    self->remarkValue_ = s->initialComment;
  }
  if (const WorktimeInputState* s = input.current()) self->loadedChoice_ = worktimeChoice(*s);
  // loaded_ is set only now, so renders during loading leave the busy page in place.
  self->loaded_ = true;
  self->render();
}

bool WorktimeInputContent::hasChanges() const {
  // Before loading, or without a snapshot, nothing counts as changed.
  if (!loaded_ || !loadedChoice_) return false;
  const WorktimeInputState* s = container_->notifier(worktimeInputProvider(tenantId_)).current();
  if (!s) return false;
  // Example: loaded with 12 km and the field cleared, km_value_ is 0 and differs from 12, so there
  // are changes.
  return worktimeChoice(*s) != *loadedChoice_ || km_value_ != loadedChoice_->initialKm ||
         remarkValue_ != loadedChoice_->initialComment;
}

void WorktimeInputContent::pickTime(int which, TimeOfDay time) {
  auto& input = container_->notifier(worktimeInputProvider(tenantId_));
  switch (which) {
    case 0:
      input.selectedStartTime(time);
      break;
    case 1:
      input.selectedEndTime(time);
      break;
    case 2:
      input.selectedBreakTime(time);
      break;
    default:
      input.selectedTotalHours(time);
      break;
  }
}

void WorktimeInputContent::render() {
  // Watched before the loaded_ check so the binding keeps tracking the provider during loading.
  const auto value = binding_.watch(worktimeInputProvider(tenantId_));
  if (!loaded_) return;
  const WorktimeInputState* state = value.valueOrNull();
  // An error shows its text; a missing value without an error shows the busy page.
  if (value.hasError() || !state) {
    if (value.hasError()) {
      error_->setText(shownServerText(value.errorText()));
      stack_->setCurrentWidget(error_);
    } else {
      stack_->setCurrentWidget(busy_);
    }
    return;
  }
  const AppLocalizations& l10n = *binding_.read(appLocalizationsProvider);
  stack_->setCurrentWidget(form_);
  noProjects_->setVisible(state->projectList.empty());
  selector_->setVisible(!state->projectList.empty());
  std::array<WorktimeProjectSelector::Level, 4> levels;
  levels[0] = {
      worktimeText(l10n, "Auswahl Projekt", "Select project", "Sélection du projet", "Selezione progetto"),
      formEntries(state->projectList),
      state->selectedProject ? std::optional(state->selectedProject->id) : std::nullopt};
  levels[1] = {
      worktimeText(l10n, "Auswahl Teilprojekt", "Select subproject", "Sélection du sous-projet",
                   "Selezione sottoprogetto"),
      formEntries(state->projectStructureList),
      state->selectedProjectStructure ? std::optional(state->selectedProjectStructure->id) : std::nullopt};
  levels[2] = {
      worktimeText(l10n, "Auswahl Projektabschnitt", "Select project section",
                   "Sélection de la section du projet", "Selezione sezione del progetto"),
      formEntries(state->projectSegmentList),
      state->selectedProjectSegment ? std::optional(state->selectedProjectSegment->id) : std::nullopt};
  levels[3] = {
      worktimeText(l10n, "Auswahl Arbeitsart", "Select work type", "Sélection du type de travail",
                   "Selezione tipo di lavoro"),
      formEntries(state->projectArticleList),
      state->selectedProjectArticle ? std::optional(state->selectedProjectArticle->id) : std::nullopt};
  selector_->setLevels(levels);
  // The whole selector is locked for an entry that cannot be edited.
  selector_->setEnabled(state->isEditable);

  const std::optional<ProjectArticleModel>& article = state->selectedProjectArticle;
  // No article, or one that is neither time off nor work, shows only the article hint.
  const bool timeOff = article && isTimeOff(*article);
  const bool work = article && !timeOff && isWork(*article);
  noArticle_->setVisible(!timeOff && !work);
  workForm_->setVisible(work);
  timeOffForm_->setVisible(timeOff);
  // A new holiday or absence keeps its dates selectable outside the booking window.
  fields_->setEnabled(state->isEditable || (hourDataId_ == 0 && type_ != HourEntryType::work));
  if (work) renderWork(*state);
  if (timeOff) renderTimeOff(*state);
  save_->setVisible(state->isEditable);
  save_->setEnabled(!saving_);
  // In a dialog, typing goes to the form, which shows only now.
  if (!formShown_) {
    formShown_ = true;
    if (auto* dialog = qobject_cast<AppDialog*>(window())) dialog->focusFirstField();
  }
}

void WorktimeInputContent::renderWork(const WorktimeInputState& state) {
  const WorktimeAuthorizations rights = binding_.read(worktimeAuthorizationsProvider(tenantId_));
  using L = WorktimeAuthorizationLevel;
  // The period toggle shows when both from-to and hours input are at least readable, and is usable
  // only when both are writable.
  modeRow_->setVisible(rights.fromToInput != L::none && rights.hoursInput != L::none);
  mode_->setChecked(state.uiHelperTimeSpacewithBreak);
  mode_->setEnabled(rights.fromToInput == L::write && rights.hoursInput == L::write);
  // In period mode from, to and break show and the total button is disabled; otherwise only total
  // hours can be entered.
  const bool fromTo = rights.fromToInput != L::none && state.uiHelperTimeSpacewithBreak;
  const TimeOfDay values[4] = {state.startTime, state.endTime, state.breakDuration, state.totalHours};
  for (int i = 0; i < 4; ++i) {
    times_[i]->setText(values[i].toString());
    if (i < 3) {
      times_[i]->setVisible(fromTo);
      timeCaptions_[i]->setVisible(fromTo);
      times_[i]->setEnabled(rights.fromToInput == L::write);
    } else {
      times_[i]->setEnabled(rights.hoursInput == L::write && !state.uiHelperTimeSpacewithBreak);
    }
  }
  lunch_->setVisible(rights.lunch != L::none);
  lunch_->setEnabled(rights.lunch == L::write);
  lunch_->setChecked(state.isLunch);
  km_->setVisible(rights.travelCosts != L::none);
  km_->setEnabled(rights.travelCosts == L::write);
}

void WorktimeInputContent::renderTimeOff(const WorktimeInputState& state) {
  // The first time-off render seeds the range with the opened date and returns before the labels
  // are filled.
  if (!rangeSeeded_) {
    // The form starts on the opened date.
    rangeSeeded_ = true;
    calendar_->setSelectedDate(date_.date());
    auto& input = container_->notifier(worktimeInputProvider(tenantId_));
    input.selectDateRange(date_, date_);
    // The range the form starts on is part of what it was opened with.
    if (loadedChoice_ && input.current()) loadedChoice_ = worktimeChoice(*input.current());
    return;
  }
  const QString fromCaption =
      localizedText(*binding_.read(appLocalizationsProvider), QStringLiteral("Von"), QStringLiteral("From"),
                    QStringLiteral("De"), QStringLiteral("Da"));
  const QString toCaption = localizedText(*binding_.read(appLocalizationsProvider), QStringLiteral("Bis"),
                                          QStringLiteral("To"), QStringLiteral("À"), QStringLiteral("A"));
  from_->setText(
      fromCaption + QStringLiteral(": ") +
      (state.selectedStartDate ? AppDate::formatDate(*state.selectedStartDate) : QStringLiteral("-")));
  to_->setText(toCaption + QStringLiteral(": ") +
               (state.selectedEndDate ? AppDate::formatDate(*state.selectedEndDate) : QStringLiteral("-")));
  timeOffTotal_->setText(state.totalHours.toString());
  timeOffTotal_->setEnabled(state.isEditable);
  // The chosen range is marked in the calendar.
  calendar_->setDateTextFormat(QDate(), QTextCharFormat());
  if (state.selectedStartDate) {
    QTextCharFormat marked;
    marked.setBackground(currentTheme().colorScheme.primaryContainer);
    marked.setForeground(currentTheme().colorScheme.onPrimaryContainer);
    const QDate first = state.selectedStartDate->date();
    const QDate last = state.selectedEndDate ? state.selectedEndDate->date() : first;
    // At most 400 days are marked; an end before the start marks nothing, and a missing end marks
    // only the start.
    for (QDate d = first; d <= last && first.daysTo(d) < 400; d = d.addDays(1))
      calendar_->setDateTextFormat(d, marked);
  }
}

QCoro::Task<void> WorktimeInputContent::submit() {
  // A second click while saving is ignored.
  if (saving_) co_return;
  const WorktimeInputState* current = container_->notifier(worktimeInputProvider(tenantId_)).current();
  if (!current) co_return;
  const platform::ScopeGuard<WorktimeInputContent> scope(container_, this);
  // Why the save failed is told only while the entry's parish is the one shown.
  const TenantMessages messages(container_, tenantId_);
  // The state is copied before the await, since the notifier may replace it while the save is
  // pending.
  const std::optional<WorktimeInputState> form = *current;
  const std::shared_ptr<HourEntryActions> actions = container_->read(hourEntryActionsProvider(tenantId_));
  if (!actions) co_return;
  saving_ = true;
  save_->setEnabled(false);
  // remark and km are copied too, as they may change while the save is pending.
  const QString remark = remarkValue_;
  const int km = km_value_;
  const std::pair<bool, QString> result = co_await actions->saveInput(form, remark, km);
  const bool ok = result.first;
  const QString message = result.second;
  WorktimeInputContent* self = scope.get();
  if (!self) co_return;
  self->saving_ = false;
  self->save_->setEnabled(true);
  if (ok) {
    // A form hosted on a page stays on screen after a successful save.
    if (self->dialog_) self->dialog_->pop(true);
    co_return;
  }
  // The error shows only while TenantMessages still offers a bus, with a six-second duration.
  if (AppMessageBus* bus = messages.bus())
    bus->error(shownServerText(message), std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
}

}  // namespace velmora
