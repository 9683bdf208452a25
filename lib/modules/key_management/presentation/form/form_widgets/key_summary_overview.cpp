/*
 * Shows a read-only overview of key sets with their distribution counts, followed by a fixed
 * room-assignment notice. The constructor lays out a search header, a summary line, a grid capped
 * at ten visible rows and two empty notices. setData stores the key and distribution lists with
 * the view mode, rebuilds the grid columns when needed and calls refresh. refresh is the one place
 * that turns the stored lists and filters_ into data_, the summary text, the grid rows and the
 * visibility of grid and notices. The search signal and the status filter callback both write
 * filters_ and then call refresh again.
 */
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/form/form_widgets/grid_section_header.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

QFont overviewCellFont(int weight = QFont::Normal) {
  QFont f;
  f.setPixelSize(12);
  // Every cell uses a 12 px font; only the weight differs per column, chosen in the FontRole
  // branch of refresh.
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

}  // namespace

QLabel* keyFadedLabel(QWidget* parent, const QString& text, double opacity) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  // The colour is computed from the scheme the lambda is given, with the opacity captured by
  // value. Because of the 0.7 floor, a requested 0.5 is drawn at 0.7.
  VelmoraTextStylesX::applyThemed(label, UITextRole::body, UIRegion::content,
                                  [opacity](const ColorScheme& scheme) {
                                    // Faded, but never below 4.5:1 against the theme's surfaces.
                                    return keyFaded(scheme.onSurface, std::max(opacity, 0.7));
                                  });
  return label;
}

QWidget* keyEmptyNotice(QWidget* parent, std::uint32_t icon, const QString& text, QLabel** textLabel) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* image = new QLabel(box);
  // The icon colour is fixed from the theme current at creation, unlike the text, which goes
  // through the themed colour of keyFadedLabel.
  image->setPixmap(AppIcons::pixmap(icon, 48, keyFaded(currentTheme().colorScheme.onSurface, 0.3)));
  column->addWidget(image, 0, Qt::AlignHCenter);
  auto* label = keyFadedLabel(box, text, 0.5);
  label->setObjectName(QStringLiteral("keyEmptyText"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  column->addWidget(label);
  // The text label is handed out only when the caller asks for it. The constructor uses this so
  // that emptyText can return the label of the key-set notice.
  if (textLabel) *textLabel = label;
  return box;
}

KeySummaryOverview::KeySummaryOverview(const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent), l10n_(l10n) {
  setObjectName(QStringLiteral("keySummaryOverview"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  header_ = new GridSectionHeader(
      l10n,
      localizedText(l10n, "Schlüssel Übersicht", "Key overview", "Aperçu des clés", "Panoramica chiavi"),
      localizedText(l10n, "Suche nach Nummer oder Beschreibung…", "Search by number or description…",
                    "Rechercher par numéro ou description…", "Cerca per numero o descrizione…"),
      this);
  column->addWidget(header_);
  column->addSpacing(8);
  // Starts empty; refresh writes the counts.
  summary_ = keyFadedLabel(this, {}, 0.7);
  summary_->setObjectName(QStringLiteral("keyOverviewSummary"));
  column->addWidget(summary_);
  column->addSpacing(8);
  grid_ = new KeyDataGrid(false, this);
  grid_->setMaximumVisibleRows(10);
  column->addWidget(grid_);

  noKeySets_ =
      keyEmptyNotice(this, 0xF052C,
                     localizedText(l10n, "Noch keine Schlüsselsätze vorhanden.", "No key sets available yet.",
                                   "Aucun jeu de clés disponible pour le moment.",
                                   "Nessun set di chiavi ancora disponibile."),
                     &noKeySetsText_);
  noKeySets_->setContentsMargins(0, 32, 0, 0);
  column->addWidget(noKeySets_);
  // Shown only when key sets exist but the filters leave no row; see the end of refresh.
  noEntries_ = keyFadedLabel(this, keyNoEntriesText(l10n), 0.5);
  noEntries_->setObjectName(QStringLiteral("keyNoEntries"));
  noEntries_->setAlignment(Qt::AlignCenter);
  noEntries_->setContentsMargins(0, 24, 0, 0);
  column->addWidget(noEntries_);

  column->addSpacing(20);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  column->addSpacing(20);
  column->addWidget(KeyManagementFormFields::sectionHeader(
      this, localizedText(l10n, "Raumzuweisung", "Room assignment", "Attribution des locaux",
                          "Assegnazione locali")));
  column->addSpacing(16);
  // A fixed notice with no state; nothing in this class shows, hides or updates it.
  column->addWidget(keyEmptyNotice(
      this, 0xF1C0,
      localizedText(l10n, "Raumzuweisung noch nicht verfügbar.", "Room assignment not available yet.",
                    "L'attribution des locaux n'est pas encore disponible.",
                    "L'assegnazione dei locali non è ancora disponibile.")));
  column->addStretch(1);

  // Only the search text changes here; the status selection in filters_ stays as it was.
  connect(header_, &GridSectionHeader::searchChanged, this, [this](const QString& text) {
    filters_.search = text;
    refresh();
  });
}

QLabel* KeySummaryOverview::emptyText() const {
  // isHidden reads each notice's own hide flag, so the answer is the same before the overview is
  // first shown. refresh gives the two notices opposite conditions on visibleKeySets, so they are
  // not shown together.
  if (!noKeySets_->isHidden()) return noKeySetsText_;
  if (!noEntries_->isHidden()) return noEntries_;
  return nullptr;
}

void KeySummaryOverview::setData(SharedList<KeyModel> keys, SharedList<KeyDistribution> distributions,
                                 ActiveDataViewMode mode) {
  keys_ = std::move(keys);
  distributions_ = std::move(distributions);
  // Columns are also built when the grid has none yet. That way the first call builds them even
  // when the mode equals the default activeOnly.
  const bool modeChanged = mode != mode_ || grid_->gridModel()->columns().isEmpty();
  mode_ = mode;
  if (modeChanged) {
    // Active-only mode gives four columns: nummer, beschreibung, gesamt, ausgeliehen. allData adds
    // ausgegeben before ausgeliehen and zurueckgegeben after it, six in all. These names are the
    // keys the cell callback in refresh matches on.
    QList<KeyGridColumn> columns{
        {QStringLiteral("nummer"), localizedText(l10n_, "Nummer", "Number", "Numéro", "Numero"), 120},
        {QStringLiteral("beschreibung"),
         localizedText(l10n_, "Beschreibung", "Description", "Description", "Descrizione"), 0},
        {QStringLiteral("gesamt"), localizedText(l10n_, "Gesamt", "Total", "Total", "Totale"), 80}};
    if (mode_ == ActiveDataViewMode::allData)
      columns.append({QStringLiteral("ausgegeben"),
                      localizedText(l10n_, "Ausgaben gesamt", "Total distributions", "Remises au total",
                                    "Consegne totali"),
                      120});
    columns.append({QStringLiteral("ausgeliehen"),
                    localizedText(l10n_, "Ausgeliehen", "Lent out", "Prêté", "In prestito"), 110});
    if (mode_ == ActiveDataViewMode::allData)
      columns.append({QStringLiteral("zurueckgegeben"),
                      localizedText(l10n_, "Zurückgegeben", "Returned", "Restitué", "Restituito"), 130});
    grid_->setColumns(columns);
  }
  refresh();
}

void KeySummaryOverview::refresh() {
  const QString lent = keyLentOutText(l10n_);
  const QString returned = keyReturnedText(l10n_);
  // The filter is rebuilt on every refresh with the current selection. Its options are the same
  // lent and returned texts passed to keyOverviewData below, so a selected status matches the text
  // the rows are filtered by.
  header_->setFilters({GridFilterOption{localizedText(l10n_, "Status", "Status", "Statut", "Stato"),
                                        {lent, returned},
                                        filters_.status,
                                        [this](const QSet<QString>& selected) {
                                          // Stores the new selection and redraws with it, keeping
                                          // the search text.
                                          filters_.status = selected;
                                          refresh();
                                        }}},
                      {});
  data_ = keyOverviewData(keys_, distributions_, mode_, filters_, lent, returned);
  if (mode_ == ActiveDataViewMode::allData) {
    // With total 5, open 2 and returned 3, the English line reads "5 distributions in total, 2
    // lent out, 3 returned".
    summary_->setText(QString::number(data_.total) +
                      localizedText(l10n_, " Ausgaben insgesamt, ", " distributions in total, ",
                                    " remises au total, ", " consegne totali, ") +
                      QString::number(data_.open) +
                      localizedText(l10n_, " ausgeliehen, ", " lent out, ", " prêtées, ", " in prestito, ") +
                      QString::number(data_.returned) +
                      localizedText(l10n_, " zurückgegeben", " returned", " restituées", " restituite"));
  } else {
    // Active-only mode reports only the open count, for example "2 keys currently lent out".
    summary_->setText(QString::number(data_.open) +
                      localizedText(l10n_, " aktuell ausgeliehen", " keys currently lent out",
                                    " clés actuellement prêtées", " chiavi attualmente in prestito"));
  }
  const auto columns = grid_->gridModel()->columns();
  // The callback gets copies of the rows and the columns. A later refresh that replaces data_ or
  // the columns therefore cannot change what an earlier callback reads.
  const KeyOverviewData data = data_;
  grid_->setRows(
      static_cast<int>(data.rows.size()), [data, columns](int row, int column, int role) -> QVariant {
        const KeyOverviewRow& r = data.rows[row];
        const QString& name = columns[column].name;
        // The scheme is read each time the grid asks for a cell, so colours follow the theme
        // current at that moment.
        const ColorScheme& scheme = currentTheme().colorScheme;
        const double opacity = r.dimmed ? 0.4 : 1.0;
        switch (role) {
          case Qt::DisplayRole:
            if (name == QLatin1String("nummer")) return r.key.schluesselNummer;
            if (name == QLatin1String("beschreibung"))
              return r.key.schluesselBeschreibung.isEmpty() ? QStringLiteral("–")
                                                            : r.key.schluesselBeschreibung;
            if (name == QLatin1String("gesamt")) return r.key.schluesselAnzahl;
            if (name == QLatin1String("ausgegeben")) return r.total;
            if (name == QLatin1String("ausgeliehen")) return r.open;
            // Any name not matched above falls through to the returned count; the only other
            // column name set in setData is zurueckgegeben.
            return r.returned;
          case Qt::TextAlignmentRole:
            // Columns 0 and 1 are nummer and beschreibung in both modes, so the text columns are
            // left-aligned and the count columns centred.
            return QVariant::fromValue((column <= 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
          case Qt::FontRole:
            return overviewCellFont(name == QLatin1String("nummer") || name == QLatin1String("ausgeliehen") ||
                                            name == QLatin1String("zurueckgegeben")
                                        ? QFont::DemiBold
                                        : QFont::Normal);
          case Qt::ForegroundRole:
            // The lent-out count is drawn in the error colour only while it is above zero and the
            // row is not dimmed. A zero count shows at 0.5 and a dimmed row at 0.3.
            if (name == QLatin1String("ausgeliehen")) {
              if (r.dimmed) return keyFaded(scheme.onSurface, 0.3);
              return r.open > 0 ? scheme.error : keyFaded(scheme.onSurface, 0.5);
            }
            if (name == QLatin1String("zurueckgegeben"))
              return keyFaded(scheme.onSurface, r.dimmed ? 0.3 : 0.6);
            // All other columns use the full on-surface colour, or 0.4 opacity on dimmed rows.
            return keyFaded(scheme.onSurface, opacity);
          default:
            return {};
        }
      });
  // Key sets with no rows left after filtering show noEntries_. When no key sets are visible at
  // all, noKeySets_ is shown instead.
  grid_->setVisible(!data.rows.isEmpty());
  noKeySets_->setVisible(data.visibleKeySets == 0);
  noEntries_->setVisible(data.visibleKeySets > 0 && data.rows.isEmpty());
}

}  // namespace velmora
