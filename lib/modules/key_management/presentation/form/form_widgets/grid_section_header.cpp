/*
 * Provides the title bar of a key grid, with a search field that toggles open and a filter menu
 * built when opened. It also provides the date-filter bounds and the issue- and return-date
 * filters over a KeyGridFilters. The owner passes option and date filters through setFilters, each
 * with its current value and a callback. The menu copies them when it opens. Each change in the
 * menu updates the copy and the header's own list, calls the callback and recolours the filter
 * button. Search text is emitted trimmed and lower-cased on every edit.
 */
#include "modules/key_management/presentation/form/form_widgets/grid_section_header.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/form/form_widgets/key_date_pickers.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/key_management_view_support.h"
#include "shared/components/app_buttons.h"
#include "shared/components/flow_layout.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// The earliest day any date filter offers, which is the same on every call.
QDate gridDateFilterFirstDate() {
  return AppTime::dateTime(2000, 1, 1).date();
}

QDate gridDateFilterLastDate() {
  // The latest day lies 3650 days after the current time, so it moves forward each day.
  return AppDate::addDays(AppTime::now(), 3650).date();
}

// Both ends use the dd.MM.yyyy format, joined by a spaced en dash.
QString GridSectionHeader::rangeText(const GridDateRange& range) {
  return range.start.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" – ") +
         range.end.toString(QStringLiteral("dd.MM.yyyy"));
}

GridSectionHeader::GridSectionHeader(const AppLocalizations& l10n, QString title, QString searchHint,
                                     QWidget* parent)
    : QWidget(parent), l10n_(l10n) {
  setObjectName(QStringLiteral("gridSectionHeader"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* bar = KeyManagementFormFields::sectionBox(this);
  bar->setContentsMargins(10, 4, 10, 4);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 4, 10, 4);
  title_ = new QLabel(title, bar);
  title_->setObjectName(QStringLiteral("gridSectionTitle"));
  // Plain text, so a title built from server text is never read as rich text.
  title_->setTextFormat(Qt::PlainText);
  VelmoraTextStylesX::apply(title_, UITextRole::title, UIRegion::content);
  QFont f = title_->font();
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  // A long title ("Übersicht über Schlüssel von …") wraps in a narrow pane.
  title_->setWordWrap(true);
  row->addWidget(title_, 1);
  searchButton_ = createIconButton(0xE567, QString(), bar, 18, true);
  searchButton_->setObjectName(QStringLiteral("gridSearchButton"));
  row->addWidget(searchButton_);
  filterButton_ =
      createIconButton(0xE280, localizedText(l10n, "Filter", "Filter", "Filtrer", "Filtro"), bar, 18, true);
  filterButton_->setObjectName(QStringLiteral("gridFilterButton"));
  // Stays hidden until setFilters passes at least one option or date filter.
  filterButton_->hide();
  row->addWidget(filterButton_);
  column->addWidget(bar);

  searchField_ = new QLineEdit(this);
  searchField_->setObjectName(QStringLiteral("gridSearchField"));
  searchField_->setPlaceholderText(searchHint);
  searchField_->setClearButtonEnabled(true);
  searchField_->addAction(AppIcons::icon(0xE8B6), QLineEdit::LeadingPosition);
  // Hidden until the search button opens it.
  searchField_->hide();
  column->addWidget(searchField_);

  connect(searchButton_, &QToolButton::clicked, this, [this] { setSearchOpen(!searchOpen_); });
  connect(searchField_, &QLineEdit::textChanged, this,
          [this](const QString& text) { emit searchChanged(text.trimmed().toLower()); });
  connect(filterButton_, &QToolButton::clicked, this, [this] { openFilterMenu(); });
  // Sets the initial icons and tooltip.
  updateButtons();
}

void GridSectionHeader::setSearchOpen(bool open) {
  // Calling with the current state does nothing, so focus is not moved and the text is not cleared
  // a second time.
  if (open == searchOpen_) return;
  searchOpen_ = open;
  searchField_->setVisible(open);
  if (open) {
    searchField_->setFocus();
  } else {
    // Clearing emits searchChanged with an empty text.
    searchField_->clear();
  }
  updateButtons();
}

void GridSectionHeader::setFilters(QList<GridFilterOption> filters,
                                   QList<GridDateRangeFilterOption> dateFilters) {
  filters_ = std::move(filters);
  dateFilters_ = std::move(dateFilters);
  // With no filters of either kind the button is hidden, so an empty menu cannot be opened.
  filterButton_->setVisible(!filters_.isEmpty() || !dateFilters_.isEmpty());
  updateButtons();
}

void GridSectionHeader::updateButtons() {
  const ColorScheme& scheme = currentTheme().colorScheme;
  searchButton_->setIcon(AppIcons::icon(searchOpen_ ? 0xE568 : 0xE567,
                                        searchOpen_ ? scheme.primary : keyFaded(scheme.onSurface, 0.6)));
  searchButton_->setToolTip(searchOpen_ ? localizedText(l10n_, "Suche schließen", "Close search",
                                                        "Fermer la recherche", "Chiudi ricerca")
                                        : localizedText(l10n_, "Suche", "Search", "Rechercher", "Cerca"));
  // The button counts as active if any option filter has a selection or any date filter has a
  // range. The filterActive property exposes that to style sheets.
  bool active = false;
  for (const auto& f : filters_) active = active || !f.selected.isEmpty();
  for (const auto& f : dateFilters_) active = active || f.value.has_value();
  filterButton_->setIcon(AppIcons::icon(0xE280, active ? scheme.primary : keyFaded(scheme.onSurface, 0.6)));
  filterButton_->setProperty("filterActive", active);
}

void GridSectionHeader::applyDateFilter(int index, std::optional<GridDateRange> range) {
  // An index outside the date filters is ignored.
  if (index < 0 || index >= dateFilters_.size()) return;
  dateFilters_[index].value = range;
  // The callback is called through a copy because it may replace dateFilters_ through setFilters,
  // as the overview's refresh does; calling it through the list would use a function that was
  // already replaced.
  const auto onChanged = dateFilters_[index].onChanged;
  if (onChanged) onChanged(range);
  updateButtons();
}

void GridSectionHeader::openFilterMenu() {
  // Only one menu exists at a time; a click while one is open does nothing.
  if (menu_) return;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("gridFilterMenu"));
  // The menu deletes itself on close, and aboutToHide clears menu_ first, so filterMenu() never
  // returns a menu that is about to be deleted.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu_ = menu;
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(buildMenuContent(menu));
  menu->addAction(action);
  connect(menu, &QMenu::aboutToHide, this, [this] { menu_ = nullptr; });
  // Opens just below the filter button's lower edge.
  menu->popup(filterButton_->mapToGlobal(QPoint(0, filterButton_->height())));
}

QWidget* GridSectionHeader::buildMenuContent(QMenu* menu) {
  auto* content = new QWidget(menu);
  content->setObjectName(QStringLiteral("gridFilterContent"));
  content->setMinimumWidth(300);
  content->setMaximumWidth(340);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(0);
  // The menu keeps its own copy of the selections from here on.
  auto copies = std::make_shared<QList<GridFilterOption>>(filters_);
  auto dateCopies = std::make_shared<QList<GridDateRangeFilterOption>>(dateFilters_);
  auto* reset =
      createTextButton(localizedText(l10n_, "Zurücksetzen", "Reset", "Réinitialiser", "Ripristina"), content);
  reset->setObjectName(QStringLiteral("gridFilterReset"));
  QList<QPushButton*> chips;
  auto dateBoxes = std::make_shared<QList<QPair<QPushButton*, QToolButton*>>>();
  // Reset is enabled only while a copy holds a selection or a range.
  auto refreshReset = [copies, dateCopies, reset] {
    bool any = false;
    for (const auto& f : *copies) any = any || !f.selected.isEmpty();
    for (const auto& f : *dateCopies) any = any || f.value.has_value();
    reset->setEnabled(any);
  };

  // Captures by reference, which holds only because it is used while the content is being built.
  auto heading = [&](const QString& text) {
    auto* label = new QLabel(text, content);
    label->setTextFormat(Qt::PlainText);
    VelmoraTextStylesX::apply(label, UITextRole::label, UIRegion::content);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    column->addWidget(label);
    column->addSpacing(6);
  };

  for (int i = 0; i < copies->size(); ++i) {
    heading((*copies)[i].label);
    auto* wrap = new QWidget(content);
    auto* flow = new FlowLayout(wrap, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& option : (*copies)[i].options) {
      auto* chip = new QPushButton(option, wrap);
      chip->setObjectName(QStringLiteral("gridFilterChip"));
      chip->setCheckable(true);
      // Each chip starts checked if its option is in the filter's current selection.
      chip->setChecked((*copies)[i].selected.contains(option));
      chip->setProperty(ButtonVariant::kProperty, ButtonVariant::kOutlined);
      chip->setProperty(ButtonVariant::kDensityProperty, ButtonVariant::kCompact);
      QFont f = chip->font();
      f.setPixelSize(12);
      chip->setFont(f);
      chip->setProperty("filterIndex", i);
      chips.append(chip);
      flow->addWidget(chip);
      connect(chip, &QPushButton::toggled, content, [this, copies, i, option, refreshReset](bool on) {
        GridFilterOption& f = (*copies)[i];
        if (on) {
          f.selected.insert(option);
        } else {
          f.selected.remove(option);
        }
        // setFilters may have replaced filters_ with a shorter list since the menu opened, so the
        // index is checked before it is written back.
        if (i < filters_.size()) filters_[i].selected = f.selected;
        // The copy's callback is used, so it still works after filters_ has been replaced.
        if (f.onChanged) f.onChanged(f.selected);
        refreshReset();
        updateButtons();
      });
    }
    column->addWidget(wrap);
    column->addSpacing(14);
  }

  const QString noRange = localizedText(l10n_, "Zeitraum wählen…", "Select date range…",
                                        "Choisir une période…", "Seleziona periodo…");
  for (int i = 0; i < dateCopies->size(); ++i) {
    heading((*dateCopies)[i].label);
    auto* box = new QPushButton(content);
    box->setObjectName(QStringLiteral("gridDateFilterBox"));
    box->setProperty(ButtonVariant::kProperty, ButtonVariant::kOutlined);
    box->setIcon(AppIcons::icon(0xE1B6));
    box->setIconSize(QSize(16, 16));
    const auto& value = (*dateCopies)[i].value;
    // Shows the current range, or the prompt text if no range is set.
    box->setText(value ? rangeText(*value) : noRange);
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    auto* clear = createIconButton(0xE168, QString(), content, 16, true);
    clear->setObjectName(QStringLiteral("gridDateFilterClear"));
    // The clear button is shown only when there is a range to clear.
    clear->setVisible(value.has_value());
    row->addWidget(clear);
    column->addLayout(row);
    column->addSpacing(14);
    // Kept so that Reset can restore every box's text and hide its clear button.
    dateBoxes->append({box, clear});
    // The one path shared by the clear button and the picker: it updates the copy, the header's
    // list, the box and the callback together.
    auto report = [this, dateCopies, i, box, clear, noRange,
                   refreshReset](std::optional<GridDateRange> range) {
      (*dateCopies)[i].value = range;
      if (i < dateFilters_.size()) dateFilters_[i].value = range;
      box->setText(range ? rangeText(*range) : noRange);
      clear->setVisible(range.has_value());
      if ((*dateCopies)[i].onChanged) (*dateCopies)[i].onChanged(range);
      refreshReset();
      updateButtons();
    };
    connect(clear, &QToolButton::clicked, content, [report] { report(std::nullopt); });
    connect(box, &QPushButton::clicked, content, [this, dateCopies, i, report, menu] {
      // Copied at click time, so the picker opens with the latest range and bounds.
      const GridDateRangeFilterOption option = (*dateCopies)[i];
      // Guarded pointers let the coroutine tell whether the header or the menu was deleted while
      // it waited for the picker.
      auto pick = [](QPointer<GridSectionHeader> self, QPointer<QMenu> menu, QWidget* context, int index,
                     GridDateRangeFilterOption option,
                     std::function<void(std::optional<GridDateRange>)> report) -> QCoro::Task<void> {
        auto task = showKeyDateRangePicker(context, option.value, option.firstDate, option.lastDate);
        const auto range = co_await std::move(task);
        // A cancelled picker gives no range, and a deleted header cannot take one; in either case
        // nothing changes.
        if (!range || !self) co_return;
        // The menu may have closed while the picker was open: the range still counts.
        if (menu) {
          report(range);
        } else {
          // applyDateFilter uses the header's current list and its callback, because the menu's
          // box and copies no longer exist.
          self->applyDateFilter(index, range);
        }
      };
      key_views::runQuietly(
          pick(QPointer<GridSectionHeader>(this), QPointer<QMenu>(menu), window(), i, option, report));
    });
  }

  auto* actions = new QHBoxLayout;
  actions->addWidget(reset);
  actions->addStretch(1);
  auto* done = createFilledButton(localizedText(l10n_, "Fertig", "Done", "Terminé", "Fatto"), content);
  done->setObjectName(QStringLiteral("gridFilterDone"));
  actions->addWidget(done);
  column->addLayout(actions);
  // Done only closes the menu; every change was already reported as it was made.
  connect(done, &QPushButton::clicked, menu, &QMenu::close);
  connect(reset, &QPushButton::clicked, content,
          [this, copies, dateCopies, chips, refreshReset, dateBoxes, noRange] {
            // Signals are blocked so that unchecking a chip does not run its toggled handler; each
            // filter's callback is called once below instead.
            for (QPushButton* chip : chips) {
              const QSignalBlocker block(chip);
              chip->setChecked(false);
            }
            for (int i = 0; i < copies->size(); ++i) {
              (*copies)[i].selected.clear();
              if (i < filters_.size()) filters_[i].selected.clear();
              // Each option callback gets an empty set, which means no filtering.
              if ((*copies)[i].onChanged) (*copies)[i].onChanged({});
            }
            for (int i = 0; i < dateCopies->size(); ++i) {
              (*dateCopies)[i].value.reset();
              if (i < dateFilters_.size()) dateFilters_[i].value.reset();
              if ((*dateCopies)[i].onChanged) (*dateCopies)[i].onChanged(std::nullopt);
            }
            // Every date box goes back to the prompt text and loses its clear button.
            for (const auto& [box, clear] : *dateBoxes) {
              box->setText(noRange);
              clear->hide();
            }
            refreshReset();
            updateButtons();
          });
  // Sets Reset's initial enabled state from the selections copied in.
  refreshReset();
  return content;
}

QList<GridDateRangeFilterOption> keyGridDateFilters(const AppLocalizations& l10n, KeyGridFilters& filters,
                                                    const std::function<void()>& changed) {
  // A pointer to member selects the issued or the returned range, so one lambda builds both
  // filters.
  auto option = [&](QString label, std::optional<GridDateRange> KeyGridFilters::*range) {
    return GridDateRangeFilterOption{std::move(label), filters.*range,
                                     [&filters, range, changed](std::optional<GridDateRange> r) {
                                       filters.*range = r;
                                       if (changed) changed();
                                     },
                                     gridDateFilterFirstDate(), gridDateFilterLastDate()};
  };
  return {option(localizedText(l10n, "Ausgabedatum", "Issue date", "Date de remise", "Data di consegna"),
                 &KeyGridFilters::issued),
          option(localizedText(l10n, "Rückgabedatum", "Return date", "Date de restitution",
                               "Data di restituzione"),
                 &KeyGridFilters::returned)};
}

}  // namespace velmora
