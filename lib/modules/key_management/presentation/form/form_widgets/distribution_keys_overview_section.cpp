/*
 * Shows the key distributions that match one recipient, either as a titled grid with search and
 * filters or, when nothing matches, as a plain header with an information box. The constructor
 * builds every part once and connects the search field. setData stores the recipient, the key
 * lookups and the matches from keyRecipientMatches. refresh then decides which parts show and
 * rebuilds the filters and rows. Every search, chip or date change writes into filters_ and calls
 * refresh again, and setData never resets filters_, so a chosen filter still applies after new
 * data arrives.
 */
#include "modules/key_management/presentation/form/form_widgets/distribution_keys_overview_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/key_management/presentation/form/form_widgets/grid_section_header.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

DistributionKeysOverviewSection::DistributionKeysOverviewSection(const AppLocalizations& l10n,
                                                                 QWidget* parent)
    : QWidget(parent), l10n_(l10n) {
  setObjectName(QStringLiteral("distributionKeysOverview"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The header starts without a title because its text depends on the recipient; its label is
  // looked up by object name so that refresh can set that text later.
  auto* headerBox = KeyManagementFormFields::sectionHeader(this, QString());
  title_ = headerBox->findChild<QLabel*>(QStringLiteral("keySectionTitle"));
  plainHeader_ = headerBox;
  column->addWidget(headerBox);

  const ColorScheme& scheme = currentTheme().colorScheme;
  noticeRow_ = new QWidget(this);
  auto* noticeLayout = new QHBoxLayout(noticeRow_);
  noticeLayout->setContentsMargins(0, 0, 0, 0);
  noticeLayout->setSpacing(6);
  auto* noticeIcon = new QLabel(noticeRow_);
  noticeIcon->setPixmap(AppIcons::pixmap(0xE33D, 14, keyFaded(scheme.onSurface, 0.6)));
  noticeLayout->addWidget(noticeIcon);
  // The text is fixed here; refresh shows the row only when a name is given but keyId_ is 0.
  notice_ = new QLabel(localizedText(l10n, "Person nicht in der Mitgliederverwaltung gefunden.",
                                     "Person not found in member management.",
                                     "Personne introuvable dans la gestion des membres.",
                                     "Persona non trovata nella gestione dei membri."),
                       noticeRow_);
  notice_->setObjectName(QStringLiteral("keyRecipientNotice"));
  VelmoraTextStylesX::apply(notice_, UITextRole::label, UIRegion::content);
  noticeLayout->addWidget(notice_, 1);
  column->addWidget(noticeRow_);

  infoBox_ = new QFrame(this);
  infoBox_->setObjectName(QStringLiteral("keyRecipientInfo"));
  // The object-name selector limits the border to this frame, so the icon and text labels inside
  // it draw none.
  infoBox_->setStyleSheet(
      QStringLiteral("QFrame#keyRecipientInfo { border: 1px solid %1; border-radius: 10px; }")
          .arg(scheme.outlineVariant.name()));
  auto* infoLayout = new QHBoxLayout(infoBox_);
  infoLayout->setContentsMargins(12, 12, 12, 12);
  infoLayout->setSpacing(8);
  infoIcon_ = new QLabel(infoBox_);
  infoLayout->addWidget(infoIcon_);
  // The label starts empty; refresh fills it with one of two texts, depending on whether a name is
  // set.
  infoText_ = keyFadedLabel(infoBox_, {}, 0.7);
  infoText_->setObjectName(QStringLiteral("keyRecipientInfoText"));
  infoLayout->addWidget(infoText_, 1);
  column->addSpacing(2);
  column->addWidget(infoBox_);

  gridBox_ = new QWidget(this);
  auto* gridColumn = new QVBoxLayout(gridBox_);
  gridColumn->setContentsMargins(0, 0, 0, 0);
  gridColumn->setSpacing(10);
  // The grid header's title is also left empty; refresh copies the same title into it whenever
  // there are matches.
  header_ = new GridSectionHeader(l10n, QString(),
                                  localizedText(l10n, "Suche nach Bezeichnung, Funktion oder Benutzungsart…",
                                                "Search by label, function or type of use…",
                                                "Rechercher par désignation, fonction ou type d'utilisation…",
                                                "Cerca per denominazione, funzione o tipo di utilizzo…"),
                                  gridBox_);
  gridColumn->addWidget(header_);
  // false makes the rows unselectable (NoSelection), because this overview only displays them.
  grid_ = new KeyDataGrid(false, gridBox_);
  // A width of 0 marks a column that KeyDataGrid sizes itself; the other widths are in pixels. The
  // names are what the cell function in refresh switches on.
  grid_->setColumns({
      {QStringLiteral("nr"), localizedText(l10n, "Nr.", "No.", "N°", "N."), 48},
      {QStringLiteral("bezeichnung"),
       localizedText(l10n, "Bezeichnung", "Label", "Désignation", "Denominazione"), 0},
      {QStringLiteral("funktion"), localizedText(l10n, "Funktion", "Function", "Fonction", "Funzione"), 0},
      {QStringLiteral("benutzungsart"),
       localizedText(l10n, "Benutzungsart", "Type of use", "Type d'utilisation", "Tipo di utilizzo"), 0},
      {QStringLiteral("ausgabe"), localizedText(l10n, "Ausgabe", "Issued", "Remise", "Consegna"), 92},
      {QStringLiteral("rueckgabe"),
       localizedText(l10n, "Rückgabe", "Returned", "Restitution", "Restituzione"), 92},
      {QStringLiteral("status"), localizedText(l10n, "Status", "Status", "Statut", "Stato"), 120},
  });
  // Under the form the pane is often narrower than the columns together: the fixed ones keep their
  // widths and the grid scrolls sideways, as the key set's history does.
  grid_->setFixedWidthsHold(true);
  gridColumn->addWidget(grid_);
  // Shown in place of the grid when matches exist but the current filters leave no row.
  noEntries_ = keyFadedLabel(gridBox_, keyNoEntriesText(l10n), 0.5);
  noEntries_->setObjectName(QStringLiteral("keyNoEntries"));
  noEntries_->setAlignment(Qt::AlignCenter);
  noEntries_->setContentsMargins(16, 16, 16, 16);
  gridColumn->addWidget(noEntries_);
  column->addWidget(gridBox_);
  // The header emits the text already trimmed and lower-cased; it is kept in filters_ so later
  // refreshes keep applying it.
  connect(header_, &GridSectionHeader::searchChanged, this, [this](const QString& text) {
    filters_.search = text;
    refresh();
  });
}

// The owned arguments are taken by value and moved into the members, so the caller's lists are not
// modified.
void DistributionKeysOverviewSection::setData(QString recipientName, int64_t keyId,
                                              SharedList<KeyDistribution> distributions,
                                              const std::vector<KeyModel>& keys,
                                              std::map<int64_t, QString> typeOfUse) {
  name_ = std::move(recipientName);
  keyId_ = keyId;
  distributions_ = std::move(distributions);
  // Maps a key id to its number so that the label column can name the key.
  keyNumbers_ = keyNumbersById(keys);
  typeOfUse_ = std::move(typeOfUse);
  // Matches are computed only here; refresh only filters and shows them, so a new recipient or new
  // data must come through setData.
  matches_ = keyRecipientMatches(name_, keyId_, distributions_);
  refresh();
}

void DistributionKeysOverviewSection::refresh() {
  // Trimming means a name made only of spaces counts as no name.
  const bool noName = name_.trimmed().isEmpty();
  const QString titleText =
      noName
          ? localizedText(l10n_, "Ausgefasste Schlüssel", "Issued keys", "Clés remises", "Chiavi consegnate")
          : localizedText(l10n_, "Übersicht über Schlüssel von ", "Overview of keys held by ",
                          "Aperçu des clés détenues par ", "Panoramica delle chiavi in possesso di ") +
                shownServerText(name_);
  // For example, a name with keyId_ 0 shows the notice, while an empty name never does, whatever
  // the keyId_.
  noticeRow_->setVisible(keyId_ == 0 && !noName);
  const bool hasMatches = !matches_.isEmpty();
  // Exactly one of the two states is visible: the plain header with the info box, or the grid box
  // with its own header.
  plainHeader_->setVisible(!hasMatches);
  infoBox_->setVisible(!hasMatches);
  gridBox_->setVisible(hasMatches);
  title_->setText(titleText);
  const ColorScheme& scheme = currentTheme().colorScheme;
  // Without matches there are two cases: no name asks the user to pick a person, and a name with
  // nothing found says so. rows_ is emptied so rows() reports no rows either way.
  if (!hasMatches) {
    infoIcon_->setPixmap(AppIcons::pixmap(noName ? 0xE49C : 0xF052C, 20, keyFaded(scheme.onSurface, 0.6)));
    infoText_->setText(noName ? localizedText(l10n_, "Bitte Person auswählen, um die Übersicht zu sehen.",
                                              "Please select a person to see the overview.",
                                              "Veuillez sélectionner une personne pour voir l'aperçu.",
                                              "Seleziona una persona per vedere la panoramica.")
                              : localizedText(l10n_, "Keine ausgefassten Schlüssel gefunden.",
                                              "No issued keys found.", "Aucune clé remise trouvée.",
                                              "Nessuna chiave consegnata trovata."));
    rows_.clear();
    return;
  }
  // The label is found by the object name GridSectionHeader gives its title; if no such label is
  // found, the title is simply left as it was.
  if (auto* gridTitle = header_->findChild<QLabel*>(QStringLiteral("gridSectionTitle")))
    gridTitle->setText(titleText);
  const QString lent = keyLentOutText(l10n_);
  const QString returned = keyReturnedText(l10n_);
  // The type-of-use filter is offered only when the matches give at least one option; the status
  // filter is always offered, with just the lent and returned texts.
  const QStringList types = keyRecipientTypeOptions(matches_, typeOfUse_);
  QList<GridFilterOption> filters;
  if (!types.isEmpty())
    filters.append(
        {localizedText(l10n_, "Benutzungsart", "Type of use", "Type d'utilisation", "Tipo di utilizzo"),
         types, filters_.options, [this](const QSet<QString>& s) {
           filters_.options = s;
           refresh();
         }});
  filters.append({localizedText(l10n_, "Status", "Status", "Statut", "Stato"),
                  {lent, returned},
                  filters_.status,
                  [this](const QSet<QString>& s) {
                    filters_.status = s;
                    refresh();
                  }});
  // Filters are handed over again on every refresh so the next menu and the filter button's colour
  // follow filters_. The date filters write straight into filters_ by reference.
  header_->setFilters(filters, keyGridDateFilters(l10n_, filters_, [this] { refresh(); }));
  // rows_ holds the matches left after the search, option, status and date filters.
  rows_ = keyRecipientRows(matches_, filters_, keyNumbers_, typeOfUse_, lent, returned);
  // These copies are captured by value, so the cell function keeps a fixed snapshot. A later
  // refresh installs a new function instead of changing this one.
  const auto columns = grid_->gridModel()->columns();
  const auto rows = rows_;
  const auto numbers = keyNumbers_;
  const auto typeOfUse = typeOfUse_;
  // KeyGridModel::data calls this for each cell and role.
  grid_->setRows(static_cast<int>(rows.size()), [=](int row, int column, int role) -> QVariant {
    const KeyDistribution& d = rows[row];
    const QString& name = columns[column].name;
    // An active distribution counts as lent: the status text is the lent text and the row is drawn
    // in full colour.
    const bool isLent = d.isActiveDistributionData();
    const ColorScheme& s = currentTheme().colorScheme;
    switch (role) {
      case Qt::DisplayRole: {
        QString text;
        if (name == QLatin1String("nr"))
          text = QString::number(d.schluesselausgabeLaufnummer);
        else if (name == QLatin1String("bezeichnung"))
          text = keyRecipientLabel(d, numbers, true);
        else if (name == QLatin1String("funktion"))
          text = d.schluesselausgabeFunktion.isEmpty() ? QStringLiteral("–") : d.schluesselausgabeFunktion;
        else if (name == QLatin1String("benutzungsart")) {
          // For example, id 0 shows "–", an id missing from the map shows its own number, and a
          // known id shows its name.
          const auto it = typeOfUse.find(d.txtIdBenutzungsart);
          text = d.txtIdBenutzungsart == 0 ? QStringLiteral("–")
                 : it == typeOfUse.end()   ? QString::number(d.txtIdBenutzungsart)
                                           : it->second;
        } else if (name == QLatin1String("ausgabe"))
          text = keyGridDate(d.schluesselausgabeAusgabe);
        else if (name == QLatin1String("rueckgabe"))
          text = keyGridDate(d.schluesselausgabeZurueck);
        else
          text = isLent ? lent : returned;
        return shownServerText(text);
      }
      // Every cell uses a 12-pixel font; only the status column is medium weight.
      case Qt::FontRole: {
        QFont f;
        f.setPixelSize(12);
        f.setWeight(name == QLatin1String("status") ? QFont::Medium : QFont::Normal);
        return f;
      }
      // Returned rows are faded to 70% in every column; in a lent row only the status is drawn in
      // the primary colour.
      case Qt::ForegroundRole:
        if (name == QLatin1String("status")) return isLent ? s.primary : keyFaded(s.onSurface, 0.7);
        return isLent ? s.onSurface : keyFaded(s.onSurface, 0.7);
      case Qt::BackgroundRole:
        // Only the status cell gets a tinted background, at 12% of its text colour.
        if (name == QLatin1String("status")) return keyFaded(isLent ? s.primary : s.onSurface, 0.12);
        return {};
      default:
        return {};
    }
  });
  // If the filters leave no rows, the grid is hidden and the no-entries label is shown instead.
  grid_->setVisible(!rows.isEmpty());
  noEntries_->setVisible(rows.isEmpty());
}

}  // namespace velmora
