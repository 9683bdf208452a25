/*
 * Builds the key detail page: a title with the key number, the description, a flowing row of
 * figure boxes, the room assignments, an empty notice and the history grid.
 * KeyDetailSummary::setData gives the distributions to KeyHistoryGrid, which builds an index from
 * them; it then reads that grid's totals for the figures and chooses between the notice and the
 * grid. KeyHistoryGrid keeps the filter state. On each change it rebuilds its header filters and
 * the filtered row positions, then gives the grid a cell function over a snapshot of the index. It
 * also sizes its visible rows to the viewport of the nearest enclosing scroll area.
 */
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/key_management/presentation/form/form_widgets/grid_section_header.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_form_responsive.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "modules/key_management/presentation/form/form_widgets/room_assignment_section.h"
#include "shared/components/flow_layout.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// The status column uses the bold variant so that the state stands out from the other 12 px cells.
QFont historyCellFont(bool bold = false) {
  QFont f;
  f.setPixelSize(12);
  f.setWeight(bold ? QFont::DemiBold : QFont::Normal);
  return f;
}

// The rows of the history grid when it is not on a scrolling page, and the fewest it shows on one.
constexpr int kHistoryRowsWithoutPage = 20;
constexpr int kHistoryMinimumRows = 5;

QString unknownText(const AppLocalizations& l10n) {
  return localizedText(l10n, "Unbekannt", "Unknown", "Inconnu", "Sconosciuto");
}

}  // namespace

// The grid's rows are selectable and its fixed widths hold. The "no entries" label sits under the
// grid, and refresh shows exactly one of the two.
KeyHistoryGrid::KeyHistoryGrid(const AppLocalizations& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n) {
  setObjectName(QStringLiteral("keyHistoryGrid"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  header_ = new GridSectionHeader(
      l10n, localizedText(l10n, "Verlauf", "History", "Historique", "Cronologia"),
      localizedText(l10n, "Suche nach Name oder Funktion…", "Search by name or function…",
                    "Rechercher par nom ou fonction…", "Cerca per nome o funzione…"),
      this);
  column->addWidget(header_);
  grid_ = new KeyDataGrid(true, this);
  grid_->setFixedWidthsHold(true);
  grid_->setMaximumVisibleRows(kHistoryRowsWithoutPage);
  column->addWidget(grid_);
  noEntries_ = keyFadedLabel(this, keyNoEntriesText(l10n), 0.5);
  noEntries_->setObjectName(QStringLiteral("keyNoEntries"));
  noEntries_->setAlignment(Qt::AlignCenter);
  noEntries_->setContentsMargins(16, 16, 16, 16);
  column->addWidget(noEntries_);
  connect(header_, &GridSectionHeader::searchChanged, this, [this](const QString& text) { setSearch(text); });
  connect(grid_, &KeyDataGrid::rowChosen, this, [this](int row) {
    // A grid row is a position in the filtered list, so it is mapped through positions_ to the
    // distribution in the index; rows out of range are ignored.
    if (row >= 0 && row < positions_.size()) emit distributionChosen(*index_->distributions[positions_[row]]);
  });
}

// The enclosing page is looked up on each show, because the widget may have been re-parented since
// it was built.
void KeyHistoryGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followPage();
}

bool KeyHistoryGrid::eventFilter(QObject* watched, QEvent* event) {
  // Each resize of the page's viewport refits the row count; the event still goes on to the base
  // class.
  if (watched == pageViewport_ && event->type() == QEvent::Resize) fitToPage();
  return QWidget::eventFilter(watched, event);
}

// Only the nearest enclosing QScrollArea counts. When it changes, the filter moves from the old
// viewport to the new one; with no page, none is watched and the fixed row count applies.
void KeyHistoryGrid::followPage() {
  QWidget* viewport = nullptr;
  for (QWidget* w = parentWidget(); w && !viewport; w = w->parentWidget())
    if (auto* page = qobject_cast<QScrollArea*>(w)) viewport = page->viewport();
  if (viewport != pageViewport_) {
    if (pageViewport_) pageViewport_->removeEventFilter(this);
    pageViewport_ = viewport;
    if (viewport) viewport->installEventFilter(this);
  }
  fitToPage();
}

void KeyHistoryGrid::fitToPage() {
  if (!pageViewport_) return grid_->setMaximumVisibleRows(kHistoryRowsWithoutPage);
  // The space left for body rows is the viewport minus the grid's header and frame: a viewport of
  // 700 px with a 34 px header and a 1 px frame leaves 664 px.
  const int body = pageViewport_->height() - grid_->horizontalHeader()->height() - 2 * grid_->frameWidth();
  // With rows 32 px high, 664 px gives 20 rows. A small page still gives at least five: a body of
  // 100 px gives 3, which is raised to 5.
  grid_->setMaximumVisibleRows(std::max(kHistoryMinimumRows, body / grid_->verticalHeader()->defaultSectionSize()));
}

void KeyHistoryGrid::setSearch(const QString& text) {
  filters_.search = text;
  refresh();
}

void KeyHistoryGrid::setData(QList<KeyDistribution> distributions, ActiveDataViewMode mode, QString keyNumber,
                             QString keyDescription, std::map<int64_t, QString> typeOfUse) {
  // This overload builds the index from a plain list; the other builds it from the key model and
  // its shared distributions, so both reach setIndex the same way.
  KeyHistoryIndex index = keyHistoryIndex(std::move(distributions), typeOfUse, unknownText(l10n_));
  setIndex(std::move(index), mode, std::move(keyNumber), std::move(keyDescription), std::move(typeOfUse));
}

void KeyHistoryGrid::setData(const KeyModel& key, const SharedList<KeyDistribution>& distributions,
                             ActiveDataViewMode mode, std::map<int64_t, QString> typeOfUse) {
  KeyHistoryIndex index = keyHistoryIndex(key, distributions, mode, unknownText(l10n_));
  setIndex(std::move(index), mode, key.schluesselNummer, key.schluesselBeschreibung, std::move(typeOfUse));
}

void KeyHistoryGrid::setIndex(KeyHistoryIndex index, ActiveDataViewMode mode, QString keyNumber,
                              QString keyDescription, std::map<int64_t, QString> typeOfUse) {
  keyNumber_ = std::move(keyNumber);
  keyDescription_ = std::move(keyDescription);
  typeOfUse_ = std::move(typeOfUse);
  // The index sits behind a shared pointer to const so that the cell function handed to the grid
  // keeps the snapshot it was built on, even after a later setIndex or refresh replaces index_.
  index_ = std::make_shared<const KeyHistoryIndex>(std::move(index));
  // The open count covers every distribution in the index, whatever the filters leave in the grid.
  openRows_ = static_cast<int>(std::count_if(index_->distributions.begin(), index_->distributions.end(),
                                             [](const KeyDistribution* d) { return d->isActiveDistributionData(); }));
  // Columns are rebuilt only the first time and when the mode changes, so new data in the same
  // mode keeps the grid's columns.
  if (!columnsSet_ || mode != mode_) {
    mode_ = mode;
    columnsSet_ = true;
    QList<KeyGridColumn> columns{
        {QStringLiteral("nummer"), localizedText(l10n_, "Nr.", "No.", "N°", "N."), 64},
        {QStringLiteral("bezeichnung"),
         localizedText(l10n_, "Bezeichnung", "Label", "Désignation", "Denominazione"), 0},
        {QStringLiteral("name"), localizedText(l10n_, "Name", "Name", "Nom", "Nome"), 0},
        {QStringLiteral("funktion"), localizedText(l10n_, "Funktion", "Function", "Fonction", "Funzione"), 0},
        {QStringLiteral("benutzungsart"),
         localizedText(l10n_, "Benutzungsart", "Type of use", "Type d'utilisation", "Tipo di utilizzo"), 0},
        {QStringLiteral("ausgabe"), localizedText(l10n_, "Ausgabe", "Issued", "Remise", "Consegna"), 110}};
    // The return-date column appears only in allData mode, which shifts the status column to the
    // end after it.
    if (mode_ == ActiveDataViewMode::allData)
      columns.append({QStringLiteral("rueckgabe"),
                      localizedText(l10n_, "Rückgabe", "Returned", "Restitution", "Restituzione"), 110});
    columns.append({QStringLiteral("status"), QStringLiteral("Status"), 130});
    // The status title is the same word in German and English and only differs in French and
    // Italian.
    if (languageOf(l10n_) == AppLanguage::fr) columns.back().title = QStringLiteral("Statut");
    if (languageOf(l10n_) == AppLanguage::it) columns.back().title = QStringLiteral("Stato");
    grid_->setColumns(columns);
  }
  updateHeader();
  refresh();
}

// Every filter callback stores the new choice, rebuilds the header so that it shows that choice,
// and refreshes the rows. The person filter is offered only when the index holds at least two
// persons.
void KeyHistoryGrid::updateHeader() {
  const QString lent = keyLentOutText(l10n_);
  const QString returned = keyReturnedText(l10n_);
  QList<GridFilterOption> filters{{localizedText(l10n_, "Status", "Status", "Statut", "Stato"),
                                   {lent, returned},
                                   filters_.status,
                                   [this](const QSet<QString>& s) {
                                     filters_.status = s;
                                     updateHeader();
                                     refresh();
                                   }}};
  if (index_->personOptions.size() >= 2)
    filters.append({localizedText(l10n_, "Person", "Person", "Personne", "Persona"), index_->personOptions,
                    filters_.options, [this](const QSet<QString>& s) {
                      filters_.options = s;
                      updateHeader();
                      refresh();
                    }});
  QList<GridDateRangeFilterOption> dates = keyGridDateFilters(l10n_, filters_, [this] {
    updateHeader();
    refresh();
  });
  header_->setFilters(filters, dates);
}

// Copies of the distributions in the order and filter of the grid's current rows.
QList<KeyDistribution> KeyHistoryGrid::rows() const {
  QList<KeyDistribution> out;
  for (const int i : positions_) out.append(*index_->distributions[i]);
  return out;
}

void KeyHistoryGrid::refresh() {
  const QString unknown = unknownText(l10n_);
  const QString lent = keyLentOutText(l10n_);
  const QString returned = keyReturnedText(l10n_);
  // The texts a search or the person filter compares, made the first time one is set.
  if ((!filters_.search.isEmpty() || !filters_.options.isEmpty()) && !index_->searchable()) {
    auto searchable = std::make_shared<KeyHistoryIndex>(*index_);
    makeKeyHistorySearchable(*searchable, typeOfUse_, unknown);
    index_ = std::move(searchable);
  }
  // Filters both by person and search text and by the lent/returned status texts, which must match
  // the ones offered in updateHeader.
  positions_ = keyHistoryRowPositions(*index_, filters_, lent, returned);
  const auto columns = grid_->gridModel()->columns();
  // Everything the cell function reads is copied here and captured by value, so cells never see
  // members that change after this refresh.
  const std::shared_ptr<const KeyHistoryIndex> index = index_;
  const QList<int> positions = positions_;
  const auto typeOfUse = typeOfUse_;
  const QString number = keyNumber_;
  const QString description = keyDescription_.isEmpty() ? QStringLiteral("–") : keyDescription_;
  // Each cell maps its row through the captured positions to a distribution, and its column to a
  // name, so the order of the columns does not affect the texts.
  grid_->setRows(static_cast<int>(positions.size()), [=](int row, int column, int role) -> QVariant {
    const KeyDistribution& d = *index->distributions[positions[row]];
    const QString& name = columns[column].name;
    const bool isLent = d.isActiveDistributionData();
    const ColorScheme& scheme = currentTheme().colorScheme;
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole: {
        QString text;
        if (name == QLatin1String("nummer"))
          text = number;
        else if (name == QLatin1String("bezeichnung"))
          text = description;
        else if (name == QLatin1String("name"))
          text = keyHistoryPerson(d, unknown);
        else if (name == QLatin1String("funktion"))
          text = d.schluesselausgabeFunktion.isEmpty() ? QStringLiteral("–") : d.schluesselausgabeFunktion;
        else if (name == QLatin1String("benutzungsart")) {
          const auto it = typeOfUse.find(d.txtIdBenutzungsart);
          // A zero id, an id missing from the map and an empty name all show a dash.
          text = d.txtIdBenutzungsart == 0 || it == typeOfUse.end() || it->second.isEmpty()
                     ? QStringLiteral("–")
                     : it->second;
        } else if (name == QLatin1String("ausgabe"))
          text = keyGridDate(d.schluesselausgabeAusgabe);
        else if (name == QLatin1String("rueckgabe"))
          text = keyGridDate(d.schluesselausgabeZurueck);
        else
          text = isLent ? lent : returned;
        text = shownServerText(text);
        // Tooltips are HTML-escaped, so server text containing markup shows literally instead of
        // being rendered as rich text.
        return role == Qt::ToolTipRole ? QVariant(text.toHtmlEscaped()) : QVariant(text);
      }
      case Qt::FontRole:
        return historyCellFont(name == QLatin1String("status"));
      case Qt::ForegroundRole:
        // Lent rows are drawn in full colour, with the status column in the primary colour;
        // returned rows are faded to 70 %.
        if (name == QLatin1String("status")) return isLent ? scheme.primary : keyFaded(scheme.onSurface, 0.7);
        return isLent ? scheme.onSurface : keyFaded(scheme.onSurface, 0.7);
      default:
        return {};
    }
  });
  grid_->setVisible(!positions.isEmpty());
  noEntries_->setVisible(positions.isEmpty());
}

// The localizations must already be in providers: the reference is read once and kept for the
// widget's lifetime.
KeyDetailSummary::KeyDetailSummary(platform::ProviderContainer& providers, int64_t tenantId,
                                   const KeyModel& key, QWidget* parent)
    : QWidget(parent), l10n_(*providers.read(appLocalizationsProvider)), keyId_(key.schluesselId) {
  setObjectName(QStringLiteral("keyDetailSummary"));
  auto* column = new QVBoxLayout(this);
  column_ = column;
  // The side padding starts full, and resizeEvent narrows it to the width through
  // NarrowingSidePadding.
  column->setContentsMargins(NarrowingSidePadding::kFull, 16, NarrowingSidePadding::kFull, 16);
  column->setSpacing(0);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("keyDetailTitle"));
  title_->setTextFormat(Qt::PlainText);
  VelmoraTextStylesX::apply(title_, UITextRole::title, UIRegion::content);
  column->addWidget(title_);
  description_ = keyFadedLabel(this, {}, 0.6);
  description_->setContentsMargins(0, 4, 0, 0);
  description_->setWordWrap(true);
  column->addWidget(description_);
  column->addSpacing(8);
  figures_ = new QWidget(this);
  new FlowLayout(figures_, 16, 4);
  figures_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(figures_);
  column->addSpacing(20);
  rooms_ = new RoomAssignmentSection(providers, tenantId, keyId_, this);
  column->addWidget(rooms_);
  column->addSpacing(20);
  // keyEmptyNotice hands back its text label through emptyText_, which setData fills with the text
  // for the current mode.
  empty_ = keyEmptyNotice(this, 0xF052C, QString(), &emptyText_);
  empty_->setContentsMargins(0, 32, 0, 0);
  column->addWidget(empty_);
  history_ = new KeyHistoryGrid(l10n_, this);
  column->addWidget(history_);
  // The stretch keeps the content at the top when the page is taller than it.
  column->addStretch(1);
  connect(history_, &KeyHistoryGrid::distributionChosen, this, &KeyDetailSummary::distributionChosen);
}

QSize KeyDetailSummary::minimumSizeHint() const {
  // The minimum width is what the column needs with its side padding fully narrowed, so the page
  // can shrink below its full padding.
  return {NarrowingSidePadding::minimumWidth(*column_), QWidget::minimumSizeHint().height()};
}

void KeyDetailSummary::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  NarrowingSidePadding::fit(*column_, width());
}

// Reads the figures back as (label, value) pairs; in each box the value label comes first among
// its children and the caption second.
QList<QPair<QString, QString>> KeyDetailSummary::figures() const {
  QList<QPair<QString, QString>> out;
  for (QWidget* box :
       figures_->findChildren<QWidget*>(QStringLiteral("keyFigure"), Qt::FindDirectChildrenOnly)) {
    const auto labels = box->findChildren<QLabel*>();
    if (labels.size() == 2) out.append({labels[1]->text(), labels[0]->text()});
  }
  return out;
}

void KeyDetailSummary::setData(const KeyModel& key, const SharedList<KeyDistribution>& distributions,
                               ActiveDataViewMode mode, std::map<int64_t, QString> typeOfUse) {
  history_->setData(key, distributions, mode, std::move(typeOfUse));
  // The totals are read only after history_->setData, because they come from the index built
  // there.
  const int total = history_->historyRows();
  const int open = history_->openRows();
  title_->setText(localizedText(l10n_, "Schlüssel – ", "Key – ", "Clé – ", "Chiave – ") +
                  shownServerText(key.schluesselNummer));
  description_->setText(shownServerText(key.schluesselBeschreibung));
  description_->setVisible(!key.schluesselBeschreibung.isEmpty());

  QLayout* flow = figures_->layout();
  // The old figure boxes are deleted before the new ones are built, so repeated calls do not stack
  // them.
  while (QLayoutItem* item = flow->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const ColorScheme& scheme = currentTheme().colorScheme;
  // Each box shows its value at 18 px bold in the given colour over a 12 px caption in the muted
  // text colour.
  auto figure = [&](int value, const QString& label, const QColor& colour) {
    auto* box = new QFrame(figures_);
    box->setObjectName(QStringLiteral("keyFigure"));
    box->setStyleSheet(QStringLiteral("QFrame#keyFigure { border: 1px solid %1; border-radius: 8px; }")
                           .arg(scheme.outlineVariant.name()));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 6, 12, 6);
    col->setSpacing(0);
    auto* v = new QLabel(QString::number(value), box);
    QFont vf = v->font();
    vf.setPixelSize(18);
    vf.setWeight(QFont::Bold);
    v->setFont(vf);
    QPalette vp = v->palette();
    vp.setColor(QPalette::WindowText, colour);
    v->setPalette(vp);
    col->addWidget(v);
    auto* l = new QLabel(label, box);
    QFont lf = l->font();
    lf.setPixelSize(12);
    l->setFont(lf);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    l->setPalette(lp);
    col->addWidget(l);
    flow->addWidget(box);
  };
  const bool all = mode == ActiveDataViewMode::allData;
  // Muted figures keep to the theme's muted text colour, which stands out 4.5:1 and more.
  figure(key.schluesselAnzahl,
         localizedText(l10n_, "Anzahl Schlüssel", "Number of keys", "Nombre de clés", "Numero di chiavi"),
         scheme.onSurfaceVariant);
  // allData gives four figures: keys, total, lent and returned; otherwise only keys and lent. With
  // a total of 7 and 2 open, the figures read 7, 2 and 5 after the key count.
  if (all)
    figure(
        total,
        localizedText(l10n_, "Ausgaben gesamt", "Total distributions", "Remises au total", "Consegne totali"),
        scheme.onSurfaceVariant);
  // The lent figure takes the error colour only while at least one distribution is open.
  figure(open, keyLentOutText(l10n_), open > 0 ? scheme.error : scheme.onSurfaceVariant);
  if (all) figure(total - open, keyReturnedText(l10n_), scheme.onSurfaceVariant);

  emptyText_->setText(
      all ? localizedText(l10n_, "Keine Ausgaben für diesen Schlüssel.", "No distributions for this key.",
                          "Aucune remise pour cette clé.", "Nessuna consegna per questa chiave.")
          : localizedText(l10n_, "Keine aktiven Ausgaben für diesen Schlüssel.",
                          "No active distributions for this key.", "Aucune remise active pour cette clé.",
                          "Nessuna consegna attiva per questa chiave."));
  // The notice and the history are never shown together; with a total of zero, only the notice is
  // shown.
  empty_->setVisible(total == 0);
  history_->setVisible(total > 0);
}

}  // namespace velmora
