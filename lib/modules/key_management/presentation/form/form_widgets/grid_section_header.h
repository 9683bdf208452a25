#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QFrame>
#include <QSet>
#include <QStringList>

#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace velmora {

class AppLocalizations;

// A filter of a grid by a choice among texts; an empty selection does not filter.
struct GridFilterOption {
  QString label;
  QStringList options;
  QSet<QString> selected;
  std::function<void(const QSet<QString>&)> onChanged;
};

// A filter of a grid by a range of days; none does not filter.
struct GridDateRangeFilterOption {
  QString label;
  std::optional<GridDateRange> value;
  std::function<void(std::optional<GridDateRange>)> onChanged;
  QDate firstDate;  // 1 January 2000
  QDate lastDate;   // today plus 3650 days
};

// The title bar of a key grid: the title, a search button that opens a search field under the
// bar, and a filter button whose menu holds chips per option filter and a range per date filter.
class GridSectionHeader : public QWidget {
  Q_OBJECT
 public:
  GridSectionHeader(const AppLocalizations& l10n, QString title, QString searchHint,
                    QWidget* parent = nullptr);

  // Sets the filters shown by the next menu (and the colour of the filter button).
  void setFilters(QList<GridFilterOption> filters, QList<GridDateRangeFilterOption> dateFilters);

  QToolButton* searchButton() const { return searchButton_; }
  QToolButton* filterButton() const { return filterButton_; }
  QLineEdit* searchField() const { return searchField_; }
  bool searchOpen() const { return searchOpen_; }
  // The open filter menu, else null.
  QMenu* filterMenu() const { return menu_; }
  void setSearchOpen(bool open);
  // Sets the range of a date filter and reports it.
  void applyDateFilter(int index, std::optional<GridDateRange> range);

  // A date filter's range as its box shows it: "dd.MM.yyyy – dd.MM.yyyy".
  static QString rangeText(const GridDateRange& range);

 signals:
  // The search text in lower case and trimmed, on every change.
  void searchChanged(const QString& text);

 private:
  void openFilterMenu();
  void updateButtons();
  QWidget* buildMenuContent(QMenu* menu);

  const AppLocalizations& l10n_;
  QLabel* title_ = nullptr;
  QToolButton* searchButton_ = nullptr;
  QToolButton* filterButton_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QMenu* menu_ = nullptr;
  bool searchOpen_ = false;
  QList<GridFilterOption> filters_;
  QList<GridDateRangeFilterOption> dateFilters_;
};

// The first and last day a date filter offers.
QDate gridDateFilterFirstDate();
QDate gridDateFilterLastDate();

// The issue-date and return-date filters of a key grid over `filters` (which must outlive them);
// `changed` runs after either is set.
QList<GridDateRangeFilterOption> keyGridDateFilters(const AppLocalizations& l10n, KeyGridFilters& filters,
                                                    const std::function<void()>& changed);

}  // namespace velmora
