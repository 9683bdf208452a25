#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "modules/search/models/search_filter_entry.h"
#include "modules/search/state/search_input_notifier.h"

class QCalendarWidget;
class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace velmora {

class SearchTexts;

// A date filter: "dd.MM.yyyy" typed strictly (rewritten in the pattern; empty clears it) or
// picked in a calendar that opens below the field, at the value, else today, or 30 years back
// for birth dates.
class SearchFilterInlineDateField : public QWidget {
  Q_OBJECT
 public:
  SearchFilterInlineDateField(const QString& label, std::optional<QDate> value, QWidget* parent = nullptr);
  std::optional<QDate> value() const { return value_; }
  QLineEdit* edit() const { return edit_; }
  QToolButton* calendarButton() const { return button_; }
  // The calendar while open, else null.
  QCalendarWidget* calendar() const;
  void openCalendar();
  // The month the calendar opens at.
  QDate calendarStart() const;
  void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 private:
  void takeTyped();
  QString label_;
  std::optional<QDate> value_;
  QLineEdit* edit_ = nullptr;
  QToolButton* button_ = nullptr;
  QPointer<QCalendarWidget> calendar_;
  std::function<void()> onChanged_;
};

// An option filter: a text field with the code-table entries of the field's kind listed below
// it while it has focus (ranked by what is typed, at most 12). Choosing one takes its label and id.
class SearchFilterInlineComboField : public QWidget {
  Q_OBJECT
 public:
  SearchFilterInlineComboField(platform::ProviderContainer* container, const FieldModel& field,
                               std::optional<SearchFilterValue> value, const SearchTexts& texts,
                               QWidget* parent = nullptr);
  ~SearchFilterInlineComboField() override;
  std::optional<SearchFilterValue> value() const { return value_; }
  QLineEdit* edit() const { return edit_; }
  QListWidget* list() const { return list_; }
  // The message instead of entries ("Wird geladen...", ...), empty when entries are listed.
  QString message() const { return message_; }
  void choose(int row);
  void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> load(platform::ProviderContainer* container, QString kind, QString loading,
                         QString failed, QString none);
  void refill();
  std::optional<SearchFilterValue> value_;
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QString message_;
  QString noValues_;
  std::vector<TxtModel> options_;
  std::vector<TxtModel> shownOptions_;
  std::function<void()> onChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The filter face of the search panel: one row per filter field of the selected category, the
// file-contents row for documents, the contained and excluded texts, more fields to add, and the
// buttons to save the fields and to search. Its values stay pending until "Suchen" or
// "Optionen speichern" commits them to the search input.
class FilterSearchPanel : public QWidget {
  Q_OBJECT
 public:
  FilterSearchPanel(platform::ProviderContainer* container, SearchInputKey key, QWidget* parent = nullptr);

  void setOnSubmit(std::function<void()> onSubmit) { onSubmit_ = std::move(onSubmit); }
  void focusFirstField();

  // The pending entries of the selected category, in order, and their values.
  std::vector<SearchFilterEntry> pendingEntries() const;
  QLineEdit* containsEdit() const { return containsEdit_; }
  QLineEdit* notContainsEdit() const { return notContainsEdit_; }
  QLineEdit* fileContentsEdit() const { return fileContentsEdit_; }
  QToolButton* addButton() const { return addButton_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* searchButton() const { return searchButton_; }
  // The input widget of a pending field, or null.
  QWidget* inputFor(int64_t fieldId) const;
  // The label shown on a pending field's row, empty when the field is not pending.
  QString labelFor(int64_t fieldId) const;
  // The remove button of a pending field, or null.
  QToolButton* removeButtonFor(int64_t fieldId) const;
  // The fields "Weitere Optionen hinzufügen" offers, in order.
  std::vector<FieldModel> addableFields() const;
  void addField(const FieldModel& field);
  void addFileContents();

  // Writes the pending values into the search input.
  void commit();

 private:
  struct Row {
    FieldModel field;
    std::optional<SearchFilterValue> value;
    QLabel* label = nullptr;
    QWidget* input = nullptr;
    QToolButton* remove = nullptr;
  };
  SearchInputNotifier* notifier() const;
  void rebuildRows();
  QWidget* makeInput(Row& row);
  void removeRow(int64_t fieldId);

  platform::ProviderContainer* container_;
  SearchInputKey key_;
  std::optional<SearchCategory> category_;
  std::vector<FieldModel> allFields_;
  std::vector<Row> rows_;
  bool fileContentsAdded_ = false;
  QString fileContentsText_;
  QGridLayout* grid_ = nullptr;
  QWidget* rowsArea_ = nullptr;
  QLabel* containsLabel_ = nullptr;
  QLineEdit* containsEdit_ = nullptr;
  QLabel* notContainsLabel_ = nullptr;
  QLineEdit* notContainsEdit_ = nullptr;
  QLineEdit* fileContentsEdit_ = nullptr;
  QToolButton* addButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  std::function<void()> onSubmit_;
};

}  // namespace velmora
