/*
 * Builds the filter panel of the search input. It has one grid row per chosen filter field, each
 * with a label, an input that suits the field's type and a remove button; an optional
 * file-contents row and the contained and excluded text inputs follow. The panel copies the
 * notifier's state into its own rows when it is made, lets the user add rows, remove rows and edit
 * values locally, and writes everything back only in commit(). The save and search buttons both
 * call commit() first. Date and option inputs are widgets of their own, and they report each
 * change through an onChanged callback that the panel installs.
 */
#include "modules/search/presentation/filter_search_panel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/store/store_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/field_label_localizer.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/search/domain/search_field_type.h"
#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/domain/search_option_ranking.h"
#include "modules/search/domain/search_text.h"
#include "modules/search/mappers/search_result_mapper.h"
#include "modules/search/presentation/search_texts.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/theme/app_icons.h"

namespace velmora {
namespace {

constexpr std::uint32_t kRemoveIcon = 0xE16A;
constexpr std::uint32_t kCalendarIcon = 0xE23E;
constexpr std::uint32_t kAddFilterIcon = 0xE280;
// The same pattern is used to show dates and to parse typed ones, so a date the field shows can be
// typed back unchanged.
const char* const kDatePattern = "dd.MM.yyyy";

// Any exception while reading the localizations gives null. Callers then fall back to the server's
// label or pass the null on to SearchTexts.
const AppLocalizations* l10nOf(platform::ProviderContainer* container) {
  try {
    return container->read(appLocalizationsProvider);
  } catch (...) {
    return nullptr;
  }
}

// A field's label in the current language: its system name's translation, else the server's label.
QString fieldLabelOf(platform::ProviderContainer* container, const FieldModel& field) {
  const AppLocalizations* l10n = l10nOf(container);
  return l10n ? FieldLabelLocalizer::resolveField(*l10n, field.fieldSys, field.fieldLabel) : field.fieldLabel;
}

// Plain text format makes server-supplied names show literally instead of being read as rich text.
QLabel* plain(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// Blank text becomes the empty value rather than no value, so clearing an input also clears the
// stored filter. Any other text is stored trimmed.
std::optional<SearchFilterValue> textValueOf(const QString& text) {
  const QString trimmed = SearchText::trim(text);
  if (trimmed.isEmpty()) return SearchFilterValue::empty();
  return SearchFilterValue::ofText(trimmed);
}

// A number typed with a decimal point; anything else is not taken.
std::optional<SearchFilterValue> numberValueOf(const QString& text) {
  const QString trimmed = SearchText::trim(text);
  if (trimmed.isEmpty()) return SearchFilterValue::empty();
  // A comma is refused outright: "1,5" gives no value, so the input keeps its last accepted value.
  // Blank text gives the empty value.
  if (trimmed.contains(QLatin1Char(','))) return std::nullopt;
  const std::optional<SearchNumber> number = SearchFilterValueText::parseNumber(trimmed);
  if (!number) return std::nullopt;
  return SearchFilterValue::ofNumber(*number);
}

// The text an input starts with. It is empty when there is no value or the value has no query
// text.
QString valueText(const std::optional<SearchFilterValue>& value) {
  if (!value) return QString();
  return SearchFilterValueText::toQueryText(*value).value_or(QString());
}

}  // namespace

// ---- date ----

SearchFilterInlineDateField::SearchFilterInlineDateField(const QString& label, std::optional<QDate> value,
                                                         QWidget* parent)
    : QWidget(parent), label_(label), value_(value) {
  // The line edit takes all the stretch and the calendar button sits beside it; focus given to the
  // whole field goes to the edit.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  edit_ = new QLineEdit(this);
  edit_->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
  if (value_) edit_->setText(value_->toString(QLatin1String(kDatePattern)));
  row->addWidget(edit_, 1);
  button_ = new QToolButton(this);
  button_->setIcon(AppIcons::icon(kCalendarIcon));
  button_->setAutoRaise(true);
  row->addWidget(button_);
  setFocusProxy(edit_);
  // A typed date is only taken when editing finishes (Return or focus loss), never on each
  // keystroke, so partial dates are not parsed.
  connect(edit_, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
  connect(button_, &QToolButton::clicked, this, [this] { openCalendar(); });
}

// Only an open calendar is returned; a popup that was built but is hidden counts as none.
QCalendarWidget* SearchFilterInlineDateField::calendar() const {
  return calendar_ && calendar_->isVisible() ? calendar_.data() : nullptr;
}

// Blank text clears the date. Text that does not parse, such as a 31st of February, keeps the
// previous date, and the edit is then rewritten from the kept value. The callback runs even when
// nothing changed.
void SearchFilterInlineDateField::takeTyped() {
  const QString text = SearchText::trim(edit_->text());
  if (text.isEmpty()) {
    value_.reset();
  } else {
    const QDate date = QDate::fromString(text, QLatin1String(kDatePattern));
    if (date.isValid()) value_ = date;
  }
  edit_->setText(value_ ? value_->toString(QLatin1String(kDatePattern)) : QString());
  if (onChanged_) onChanged_();
}

// A set value opens the calendar on that date. Otherwise a field whose label contains "geburt" or
// "birth" opens on the same day 30 years earlier, and any other field opens on today.
QDate SearchFilterInlineDateField::calendarStart() const {
  if (value_) return *value_;
  const QDate today = AppTime::now().date();
  const QString lower = label_.toLower();
  if (lower.contains(QStringLiteral("geburt")) || lower.contains(QStringLiteral("birth")))
    return today.addYears(-30);
  return today;
}

void SearchFilterInlineDateField::openCalendar() {
  if (!calendar_) {
    // The popup is made on first use and reused afterwards. A Qt::Popup window closes when the
    // user clicks outside it.
    calendar_ = new QCalendarWidget(this);
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setGridVisible(false);
    // A click and an activation (double click or Enter) do the same thing: store the date, show
    // it, close the popup and notify.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) {
      value_ = date;
      edit_->setText(date.toString(QLatin1String(kDatePattern)));
      calendar_->hide();
      if (onChanged_) onChanged_();
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) {
      value_ = date;
      edit_->setText(date.toString(QLatin1String(kDatePattern)));
      calendar_->hide();
      if (onChanged_) onChanged_();
    });
  }
  const QDate start = calendarStart();
  calendar_->setSelectedDate(start);
  calendar_->setCurrentPage(start.year(), start.month());
  // A popup is a top-level window, so its position is the edit's lower-left corner mapped to
  // global coordinates.
  calendar_->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
  calendar_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

// ---- option ----

SearchFilterInlineComboField::SearchFilterInlineComboField(platform::ProviderContainer* container,
                                                           const FieldModel& field,
                                                           std::optional<SearchFilterValue> value,
                                                           const SearchTexts& texts, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  edit_ = new QLineEdit(this);
  // Only the label is restored into the edit; the option id stays in value_ until another option
  // is chosen.
  if (value_ && value_->text()) edit_->setText(*value_->text());
  column->addWidget(edit_);
  messageLabel_ = plain(QString(), this);
  messageLabel_->hide();
  column->addWidget(messageLabel_);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("searchOptionList"));
  // The list never takes focus, so keys keep going to the edit, whose event filter steers the
  // list.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setUniformItemSizes(true);
  list_->hide();
  column->addWidget(list_);
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  noValues_ = texts.noValues();
  // Blank text clears the value at once. Other typing only narrows the list, and the last chosen
  // option stays the value until a new one is picked.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (SearchText::trim(text).isEmpty()) {
      value_ = SearchFilterValue::empty();
      if (onChanged_) onChanged_();
    }
    refill();
    list_->show();
  });
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  // Options are loaded by the field's system name. A field without one shows a message and no
  // list, and load() is never started.
  const QString kind = SearchText::trim(field.fieldSys);
  if (kind.isEmpty()) {
    message_ = texts.noTxtKind();
    messageLabel_->setText(message_);
    messageLabel_->show();
    return;
  }
  load(container, kind, texts.valuesLoading(), texts.valuesFailed(), texts.noValues());
}

SearchFilterInlineComboField::~SearchFilterInlineComboField() {
  *alive_ = false;
}

// Runs as a coroutine started from the constructor. It shows the loading text and awaits the code
// table for the kind; after the await it reaches the widget only through the scope guard, because
// the widget may have been destroyed while waiting. An exception from the provider leaves entries
// unset and counts as a failed load.
QCoro::Task<void> SearchFilterInlineComboField::load(platform::ProviderContainer* container, QString kind,
                                                     QString loading, QString failed, QString none) {
  const platform::ScopeGuard<SearchFilterInlineComboField> scope(container, this);
  message_ = loading;
  messageLabel_->setText(message_);
  messageLabel_->show();
  std::optional<std::vector<TxtModel>> entries;
  try {
    entries = co_await container->future(txtsProvider(kind));
  } catch (...) {
  }
  SearchFilterInlineComboField* self = scope.get();
  if (!self) co_return;
  if (!entries) {
    self->message_ = failed;
  } else {
    self->options_ = SearchOptionRanking::options(*entries);
    // An empty table shows the "no values" text; a non-empty one clears the message, which then
    // hides its label.
    self->message_ = self->options_.empty() ? none : QString();
  }
  self->messageLabel_->setText(self->message_);
  self->messageLabel_->setVisible(!self->message_.isEmpty());
  // Refilling after the load brings in matches for any text typed while the options were loading.
  self->refill();
}

void SearchFilterInlineComboField::refill() {
  // Only options that match the edit's current text are shown, and their labels are trimmed.
  shownOptions_ = SearchOptionRanking::filter(options_, edit_->text());
  list_->clear();
  for (const TxtModel& option : shownOptions_)
    list_->addItem(shownServerText(SearchText::trim(option.txtName)));
  const int rows = static_cast<int>(shownOptions_.size());
  // At most six rows are visible, each at least 24 pixels high, plus 4 pixels. With 10 matches and
  // a row hint of 20 the height is 6*24+4 = 148; with 2 matches and a hint of 30 it is 2*30+4 =
  // 64.
  list_->setFixedHeight(std::min(rows, 6) * std::max(24, list_->sizeHintForRow(0)) + 4);
  if (rows == 0) list_->hide();
}

void SearchFilterInlineComboField::choose(int row) {
  // Rows outside the shown options are ignored, such as -1 from a list without a current row.
  if (row < 0 || static_cast<size_t>(row) >= shownOptions_.size()) return;
  const TxtModel& option = shownOptions_[static_cast<size_t>(row)];
  const QString label = SearchText::trim(option.txtName);
  // The stored value holds the trimmed label and the entry's id in decimal; the edit shows the
  // same label.
  value_ = SearchFilterValue::ofOption(label, QString::number(option.id));
  edit_->setText(label);
  list_->hide();
  edit_->clearFocus();
  if (onChanged_) onChanged_();
}

// When options have loaded, focus entering the edit reopens the list with the current text's
// matches. While the list is open, Up and Down move its current row within its bounds and are
// consumed so the edit's cursor stays put. From no current row (-1), Down gives row 0, and Up from
// row 0 stays at 0. Return or Enter picks the current row; all other events go on as usual.
bool SearchFilterInlineComboField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusIn && !options_.empty()) {
      refill();
      list_->setVisible(!shownOptions_.empty());
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (list_->isVisible() && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        const int step = key->key() == Qt::Key_Down ? 1 : -1;
        const int row = std::clamp(list_->currentRow() + step, 0, list_->count() - 1);
        list_->setCurrentRow(row);
        return true;
      }
      if (list_->isVisible() && list_->currentRow() >= 0 &&
          (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        choose(list_->currentRow());
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- panel ----

FilterSearchPanel::FilterSearchPanel(platform::ProviderContainer* container, SearchInputKey key,
                                     QWidget* parent)
    : QWidget(parent), container_(container), key_(std::move(key)) {
  setObjectName(QStringLiteral("filterSearchPanel"));
  const SearchTexts texts(l10nOf(container_));
  // The panel starts from a snapshot of the notifier's state: the category, the chosen entries as
  // rows, the file-contents flag and text, and the field list for the add menu. Without a notifier
  // or state, or when reading the fields fails, allFields_ stays empty and the menu offers no
  // fields.
  if (const SearchInputState* s = notifier() ? notifier()->current() : nullptr) {
    category_ = s->selectedCategory;
    for (const SearchFilterEntry& entry : s->selectedEntries())
      rows_.push_back(Row{entry.field, entry.value});
    fileContentsAdded_ = s->isFileContentsFilterAdded;
    fileContentsText_ = s->fileContentsText();
    try {
      const auto fields = container_->read(fieldsProvider);
      if (const auto* list = fields.valueOrNull()) allFields_ = *list;
    } catch (...) {
    }
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(6);
  rowsArea_ = new QWidget(this);
  grid_ = new QGridLayout(rowsArea_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(8);
  // Column 1 holds the inputs and takes all spare width.
  grid_->setColumnStretch(1, 1);
  column->addWidget(rowsArea_);

  // The contained and excluded texts share the fields' grid, so that every input starts and ends
  // at the same place.
  containsLabel_ = plain(texts.contains(), rowsArea_);
  containsEdit_ = new QLineEdit(rowsArea_);
  containsEdit_->setObjectName(QStringLiteral("searchContainsField"));
  notContainsLabel_ = plain(texts.notContains(), rowsArea_);
  notContainsEdit_ = new QLineEdit(rowsArea_);
  notContainsEdit_->setObjectName(QStringLiteral("searchNotContainsField"));
  if (const SearchInputState* s = notifier() ? notifier()->current() : nullptr) {
    containsEdit_->setText(s->containsText());
    notContainsEdit_->setText(s->notContainsText());
  }

  addButton_ = new QToolButton(this);
  addButton_->setObjectName(QStringLiteral("searchAddOptionsButton"));
  addButton_->setText(texts.addMoreOptions());
  addButton_->setIcon(AppIcons::icon(kAddFilterIcon));
  addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addButton_->setAutoRaise(true);
  // The menu is rebuilt on each click so that it matches the current rows. Fields that already
  // have a row are left out, and file contents is offered only for documents and only while its
  // row is absent.
  connect(addButton_, &QToolButton::clicked, this, [this] {
    const SearchTexts menuTexts(l10nOf(container_));
    QMenu menu(this);
    for (const FieldModel& field : addableFields()) {
      menu.addAction(shownServerText(fieldLabelOf(container_, field)), this,
                     [this, field] { addField(field); });
    }
    if (category_ == SearchCategory::documents && !fileContentsAdded_)
      menu.addAction(menuTexts.fileContents(), this, [this] { addFileContents(); });
    // When nothing can be added, a single disabled entry keeps the menu from being empty.
    if (menu.isEmpty()) menu.addAction(menuTexts.noFurtherFields())->setEnabled(false);
    menu.exec(addButton_->mapToGlobal(QPoint(0, addButton_->height())));
  });
  column->addWidget(addButton_, 0, Qt::AlignLeft);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  saveButton_ = new QPushButton(texts.saveOptions(), this);
  saveButton_->setObjectName(QStringLiteral("searchSaveOptionsButton"));
  searchButton_ = new QPushButton(texts.searchButton(), this);
  searchButton_->setObjectName(QStringLiteral("searchFilterSubmitButton"));
  searchButton_->setDefault(true);
  buttons->addWidget(saveButton_);
  buttons->addWidget(searchButton_);
  column->addLayout(buttons);

  // Saving first writes the panel to the notifier. The configuration is then stored only for a
  // concrete category; with no category or with `all`, only the commit happens.
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    commit();
    if (SearchInputNotifier* n = notifier(); n && category_ && *category_ != SearchCategory::all)
      n->saveFilterConfiguration(*category_);
  });
  // The search button also commits before it calls the submit callback.
  connect(searchButton_, &QPushButton::clicked, this, [this] {
    commit();
    if (onSubmit_) onSubmit_();
  });
  // Return in the contained or excluded input clicks the search button; field inputs do the same
  // through makeInput.
  for (QLineEdit* edit : {containsEdit_, notContainsEdit_})
    connect(edit, &QLineEdit::returnPressed, searchButton_, &QPushButton::click);
  rebuildRows();
}

// Any exception while reaching the notifier gives null, and every caller checks for it.
SearchInputNotifier* FilterSearchPanel::notifier() const {
  try {
    return &container_->notifier(inputSearchProvider(key_));
  } catch (...) {
    return nullptr;
  }
}

// The rows as entries, with their values as edited, whether or not they have been committed.
std::vector<SearchFilterEntry> FilterSearchPanel::pendingEntries() const {
  std::vector<SearchFilterEntry> entries;
  for (const Row& row : rows_) entries.push_back(SearchFilterEntry{row.field, row.value});
  return entries;
}

QWidget* FilterSearchPanel::inputFor(int64_t fieldId) const {
  for (const Row& row : rows_)
    if (row.field.id == fieldId) return row.input;
  return nullptr;
}

QString FilterSearchPanel::labelFor(int64_t fieldId) const {
  for (const Row& row : rows_)
    if (row.field.id == fieldId && row.label) return row.label->text();
  return QString();
}

QToolButton* FilterSearchPanel::removeButtonFor(int64_t fieldId) const {
  for (const Row& row : rows_)
    if (row.field.id == fieldId) return row.remove;
  return nullptr;
}

// Nothing is offered without a concrete category. A field qualifies when it maps to the panel's
// category, is not a text-type separator and has no row yet.
std::vector<FieldModel> FilterSearchPanel::addableFields() const {
  std::vector<FieldModel> fields;
  if (!category_ || *category_ == SearchCategory::all) return fields;
  for (const FieldModel& field : allFields_) {
    if (SearchResultMapper::mapFieldToSearchCategory(field) != *category_) continue;
    if (searchFieldTypeOf(field) == SearchFieldType::text &&
        field.fieldTypeName.compare(QStringLiteral("separator"), Qt::CaseInsensitive) == 0)
      continue;
    const bool pending =
        std::any_of(rows_.begin(), rows_.end(), [&](const Row& row) { return row.field.id == field.id; });
    if (!pending) fields.push_back(field);
  }
  // Sorted by the labels the menu shows.
  std::stable_sort(fields.begin(), fields.end(), [this](const FieldModel& a, const FieldModel& b) {
    // stable_sort keeps the server's order for fields whose labels compare equal.
    return QString::localeAwareCompare(fieldLabelOf(container_, a), fieldLabelOf(container_, b)) < 0;
  });
  return fields;
}

void FilterSearchPanel::addField(const FieldModel& field) {
  // A field that already has a row is ignored. A new row starts with no value, and it gets focus
  // only after rebuildRows has made its input.
  for (const Row& row : rows_)
    if (row.field.id == field.id) return;
  rows_.push_back(Row{field, std::nullopt});
  rebuildRows();
  if (QWidget* input = inputFor(field.id)) input->setFocus(Qt::OtherFocusReason);
}

void FilterSearchPanel::addFileContents() {
  fileContentsAdded_ = true;
  rebuildRows();
  // fileContentsEdit_ exists only after the rebuild, and only for the documents category.
  if (fileContentsEdit_) fileContentsEdit_->setFocus(Qt::OtherFocusReason);
}

void FilterSearchPanel::removeRow(int64_t fieldId) {
  // Every row with this field id is dropped, and rebuildRows then discards their widgets.
  std::erase_if(rows_, [fieldId](const Row& row) { return row.field.id == fieldId; });
  rebuildRows();
}

QWidget* FilterSearchPanel::makeInput(Row& row) {
  const SearchTexts texts(l10nOf(container_));
  const int64_t id = row.field.id;
  // Each write looks the row up again by field id instead of keeping a reference to `row`. Adding
  // to the rows_ vector can move its elements, and a held reference would then dangle.
  const auto setValue = [this, id](std::optional<SearchFilterValue> value) {
    for (Row& r : rows_)
      if (r.field.id == id) r.value = std::move(value);
  };
  switch (searchFieldTypeOf(row.field)) {
    case SearchFieldType::yesNo: {
      auto* box = new QCheckBox(rowsArea_);
      // The box is checked only for a stored yes; no value, the empty value and no all show
      // unchecked. Nothing is stored until the box is toggled.
      box->setChecked(row.value && row.value->boolValue().value_or(false));
      connect(box, &QCheckBox::toggled, this,
              [setValue](bool on) { setValue(SearchFilterValue::ofBool(on)); });
      return box;
    }
    case SearchFieldType::date: {
      // The server's label decides where the calendar opens: a birth date's label names it
      // in German whatever language the row's label is shown in.
      auto* field = new SearchFilterInlineDateField(row.field.fieldLabel,
                                                    row.value ? row.value->date() : std::nullopt, rowsArea_);
      if (const AppLocalizations* l10n = l10nOf(container_))
        field->edit()->setPlaceholderText(
            localizedText(*l10n, "TT.MM.JJJJ", "DD.MM.YYYY", "JJ.MM.AAAA", "GG.MM.AAAA"));
      // A date that was cleared is stored as the empty value.
      field->setOnChanged([field, setValue] {
        setValue(field->value() ? std::optional(SearchFilterValue::ofDate(*field->value()))
                                : std::optional(SearchFilterValue::empty()));
      });
      return field;
    }
    case SearchFieldType::option: {
      auto* field = new SearchFilterInlineComboField(container_, row.field, row.value, texts, rowsArea_);
      // The combo's own value is copied as it is, including the empty value after the text was
      // blanked.
      field->setOnChanged([field, setValue] { setValue(field->value()); });
      return field;
    }
    case SearchFieldType::number: {
      auto* edit = new QLineEdit(valueText(row.value), rowsArea_);
      connect(edit, &QLineEdit::textEdited, this, [setValue](const QString& text) {
        // Only accepted input is stored: "12" or "" replace the value, while "1,5" or unparsable
        // text leave the previous one.
        if (auto value = numberValueOf(text)) setValue(std::move(value));
      });
      connect(edit, &QLineEdit::returnPressed, this, [this] { searchButton_->click(); });
      return edit;
    }
    case SearchFieldType::text:
      break;
  }
  // A text field uses a plain line edit, and every edit is stored, with blank text becoming the
  // empty value.
  auto* edit = new QLineEdit(valueText(row.value), rowsArea_);
  connect(edit, &QLineEdit::textEdited, this,
          [setValue](const QString& text) { setValue(textValueOf(text)); });
  connect(edit, &QLineEdit::returnPressed, this, [this] { searchButton_->click(); });
  return edit;
}

void FilterSearchPanel::rebuildRows() {
  const SearchTexts texts(l10nOf(container_));
  // The file-contents text is saved before its edit is destroyed, so a rebuild done for another
  // reason keeps what was typed.
  if (fileContentsEdit_) fileContentsText_ = fileContentsEdit_->text();
  const QList<QWidget*> kept{containsLabel_, containsEdit_, notContainsLabel_, notContainsEdit_};
  // Every item is taken out of the grid. The four contained and excluded widgets are only detached
  // and are added again below; all other widgets are hidden and deleted later. Deleting later
  // matters because a rebuild can run from the click of a remove button, and that button is among
  // the widgets removed.
  while (QLayoutItem* item = grid_->takeAt(0)) {
    if (QWidget* widget = item->widget(); widget && !kept.contains(widget)) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  fileContentsEdit_ = nullptr;
  int line = 0;
  for (Row& row : rows_) {
    row.label = plain(shownServerText(fieldLabelOf(container_, row.field)), rowsArea_);
    grid_->addWidget(row.label, line, 0);
    row.input = makeInput(row);
    // The object name carries the field id, so field 42 gives searchFilterInput_42.
    row.input->setObjectName(QStringLiteral("searchFilterInput_%1").arg(row.field.id));
    grid_->addWidget(row.input, line, 1);
    row.remove = new QToolButton(rowsArea_);
    row.remove->setIcon(AppIcons::icon(kRemoveIcon));
    // The tooltip is HTML-escaped because a tooltip can be read as rich text; the accessible name
    // takes the plain text.
    row.remove->setToolTip(texts.removeOption().toHtmlEscaped());
    row.remove->setAccessibleName(texts.removeOption());
    row.remove->setAutoRaise(true);
    const int64_t id = row.field.id;
    connect(row.remove, &QToolButton::clicked, this, [this, id] { removeRow(id); });
    grid_->addWidget(row.remove, line, 2);
    ++line;
  }
  if (category_ == SearchCategory::documents && fileContentsAdded_) {
    grid_->addWidget(plain(texts.fileContents(), rowsArea_), line, 0);
    fileContentsEdit_ = new QLineEdit(fileContentsText_, rowsArea_);
    fileContentsEdit_->setObjectName(QStringLiteral("searchFileContentsField"));
    grid_->addWidget(fileContentsEdit_, line, 1);
    auto* remove = new QToolButton(rowsArea_);
    remove->setIcon(AppIcons::icon(kRemoveIcon));
    remove->setToolTip(texts.removeOption().toHtmlEscaped());
    remove->setAutoRaise(true);
    // The pointer is cleared before the rebuild, so the rebuild does not copy the old edit's text
    // back into fileContentsText_.
    connect(remove, &QToolButton::clicked, this, [this] {
      fileContentsAdded_ = false;
      fileContentsText_.clear();
      fileContentsEdit_ = nullptr;
      rebuildRows();
    });
    grid_->addWidget(remove, line, 2);
    ++line;
  }
  // The contained and excluded inputs always come last, after the field rows and the file-contents
  // row.
  grid_->addWidget(containsLabel_, line, 0);
  grid_->addWidget(containsEdit_, line, 1);
  grid_->addWidget(notContainsLabel_, line + 1, 0);
  grid_->addWidget(notContainsEdit_, line + 1, 1);
  if (QWidget* top = window()) top->update();
  // The parent is resized to fit the new number of rows.
  if (parentWidget()) parentWidget()->adjustSize();
}

// Only a text or number row takes focus, and the first one wins; when there is none, the contained
// text input gets focus. row.input is used directly, so the rows must have been built.
void FilterSearchPanel::focusFirstField() {
  for (const Row& row : rows_) {
    const SearchFieldType type = searchFieldTypeOf(row.field);
    if (type == SearchFieldType::text || type == SearchFieldType::number) {
      row.input->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  containsEdit_->setFocus(Qt::OtherFocusReason);
}

void FilterSearchPanel::commit() {
  SearchInputNotifier* n = notifier();
  // Nothing is written without a notifier and a current state.
  if (!n || !n->current()) return;
  // Without a chosen category (all of them) the contained and excluded texts still count: they
  // were the whole search, and dropping them ran the old one instead.
  const SearchCategory category = category_.value_or(SearchCategory::all);
  // The notifier is brought in line with the rows in three steps: fields with a row but no entry
  // are added, entries without a row are removed, and then every row's value is written, a missing
  // value as the empty value. Adding first means each update names a field the category already
  // holds. For example, with state fields {1, 2} and rows {2, 3}, field 3 is added, field 1 is
  // removed, and the values of 2 and 3 are written.
  if (category != SearchCategory::all) {
    const SearchInputState& state = *n->current();
    std::vector<int64_t> inState;
    if (const auto it = state.filterEntriesByCategory.find(category);
        it != state.filterEntriesByCategory.end())
      for (const SearchFilterEntry& entry : it->second) inState.push_back(entry.field.id);
    for (const Row& row : rows_)
      if (std::find(inState.begin(), inState.end(), row.field.id) == inState.end())
        n->addFilterField(category, row.field);
    for (int64_t id : inState)
      if (std::none_of(rows_.begin(), rows_.end(), [id](const Row& row) { return row.field.id == id; }))
        n->removeFilterField(category, id);
    for (const Row& row : rows_)
      n->updateFilterValue(category, row.field.id, row.value.value_or(SearchFilterValue::empty()));
  }
  n->updateContainsFilter(textValueOf(containsEdit_->text()).value_or(SearchFilterValue::empty()));
  n->updateNotContainsFilter(textValueOf(notContainsEdit_->text()).value_or(SearchFilterValue::empty()));
  // File contents count only for documents; for any other category the flag is written as off. Its
  // text is sent only while the edit exists.
  const bool fileContents = category == SearchCategory::documents && fileContentsAdded_;
  n->setFileContentsFilterAdded(fileContents);
  if (fileContents && fileContentsEdit_)
    n->updateFileContentsFilter(textValueOf(fileContentsEdit_->text()).value_or(SearchFilterValue::empty()));
}

}  // namespace velmora
