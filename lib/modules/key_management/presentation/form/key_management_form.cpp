/*
 * KeyDistributionForm edits one key distribution, and KeyManagementPage uses the session,
 * localization, drawer and type-of-use providers to choose what fills the pane: a waiting bar, a
 * load failure, the form, a key summary or an overview. Each text input is made through field(),
 * which registers it by name with its error label and rule; reads, writes, validation and change
 * checks all go through that list. setState refills the form for another distribution, merges a
 * server change to the same one, and keeps the typing when a saved draft comes back. On a tenant,
 * language or theme change the page builds its content anew and carries the form's typing across.
 */
#include "modules/key_management/presentation/form/key_management_form.h"

#include "platform/state/scope_handle.h"

#include <algorithm>
#include <utility>

#include <QBoxLayout>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/presentation/export/key_export.h"
#include "modules/key_management/presentation/form/form_widgets/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/form_widgets/key_date_pickers.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/form_widgets/key_form_responsive.h"
#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "modules/key_management/presentation/form/key_form_values.h"
#include "modules/key_management/presentation/key_management_view_support.h"
#include "modules/key_management/presentation/widgets/key_form_widgets/key_form_validators.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/key_management/state/key_management_providers.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Passed with the tenant as the key of keyTxtOptionsProvider in KeyManagementPage::refresh; the
// options it loads fill the type-of-use combo box.
const QString kKeyTypeOfUseKind = QStringLiteral("benutzungsart");

// Filled button for a section header. The object name is set so the button can be found by name,
// and its minimum height of 36 is the same as the save button's.
QPushButton* keyHeaderButton(const QString& text, std::uint32_t icon, QWidget* parent, const QString& name) {
  auto* button = createFilledButton(text, parent, UIRegion::content, icon);
  button->setObjectName(name);
  button->setMinimumHeight(36);
  return button;
}

// A section header with its button 12 to the right; in a pane too narrow for both side by side the
// button goes 10 below the header, at its right, so that it shows whole without scrolling sideways.
class KeySectionRow : public QWidget {
 public:
  // The header gets stretch 1, so it takes the spare width and the button stays at the right. A
  // null button leaves a row with the header alone.
  KeySectionRow(QWidget* parent, const QString& title, QPushButton* button)
      : QWidget(parent), header_(KeyManagementFormFields::sectionHeader(this, title)), button_(button) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    layout_->addWidget(header_, 1);
    if (button_) {
      // The button was made under the section box; this hands it to the row, which lays it out.
      button_->setParent(this);
      layout_->addWidget(button_, 0, Qt::AlignRight);
    }
  }

  // As narrow as the wider of the two: side by side is only where there is room for it.
  QSize minimumSizeHint() const override {
    // The laid-out hint, side by side, would be header + spacing + button wide. Using the wider of
    // the two lets the row shrink below that, and resizeEvent then stacks them. Example: a header
    // of 200 and a button of 150 give 200 instead of 362.
    const QSize laidOut = QWidget::minimumSizeHint();
    if (!button_) return laidOut;
    return {std::max(header_->minimumSizeHint().width(), button_->minimumSizeHint().width()), laidOut.height()};
  }

 protected:
  // Side by side needs the header, the layout's current spacing and the button. Example: with a
  // 200-wide header, a 150-wide button and a spacing of 12, a width of 361 stacks them and 362
  // keeps them beside each other.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!button_) return;
    const bool side = width() >= header_->minimumSizeHint().width() + layout_->spacing() +
                                     button_->minimumSizeHint().width();
    const auto direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Nothing changes when the direction is already right, so most resizes do not set the
    // direction or the spacing and do not call updateGeometry.
    if (layout_->direction() == direction) return;
    layout_->setDirection(direction);
    layout_->setSpacing(side ? 12 : 10);
    // Stacking changes the row's height hint, so the layouts above must ask for it again.
    updateGeometry();
  }

 private:
  QWidget* header_;
  QPushButton* button_;
  QBoxLayout* layout_ = nullptr;
};

// Returned as a plain QWidget; the section layouts only need to place it.
QWidget* keySectionRow(QWidget* parent, const QString& title, QPushButton* button) {
  return new KeySectionRow(parent, title, button);
}

// A multi-line field of at least one line that grows with its text.
QPlainTextEdit* keyGrowingTextArea(QWidget* parent) {
  // Set as the last step of construction, the height fits the text: it never scrolls and never
  // shows less than one line.
  auto* area = new QPlainTextEdit(parent);
  // Tab moves to the next field instead of inserting a tab, so the form's Tab order runs through
  // the text areas too.
  area->setTabChangesFocus(true);
  // No scroll bar is needed because fit() grows the height to the whole text.
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  auto fit = [area] {
    // For a QPlainTextEdit the document's height is counted in lines. Example: 3 lines with a line
    // spacing of 17 and a frame width of 1 give 3*17 + 2 + 14 = 67 pixels. An empty document still
    // counts as one line.
    const int lines = std::max(1, static_cast<int>(area->document()->size().height()));
    area->setFixedHeight(lines * area->fontMetrics().lineSpacing() + 2 * area->frameWidth() + 14);
  };
  // Runs on every size change of the document, whether from typing or from rewrapping after a
  // width change.
  QObject::connect(area->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                   area, fit);
  // Sizes the empty area once at construction, before any text arrives.
  fit();
  return area;
}

// Converts the milliseconds through AppTime and shows the day as day.month.four-digit year,
// zero-padded.
QString keyFormDateText(int64_t ms) {
  return AppTime::fromMillisecondsSinceEpoch(ms).date().toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The form

KeyDistributionForm::KeyDistributionForm(platform::ProviderContainer& providers, int64_t tenantId,
                                         const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent), providers_(providers), tenantId_(tenantId), l10n_(l10n) {
  setObjectName(QStringLiteral("keyDistributionForm"));
  // A new distribution shows today as its issue date. fill() replaces this only when the record
  // has a nonzero issue date.
  issueMs_ = AppTime::now().millisecondsSinceEpoch();
  auto* column = new QVBoxLayout(this);
  column_ = column;
  // The side padding starts at full width; resizeEvent narrows it through NarrowingSidePadding
  // when the pane gets narrow.
  column->setContentsMargins(NarrowingSidePadding::kFull, 16, NarrowingSidePadding::kFull, 16);
  column->setSpacing(20);
  // Picks among the four texts by the language in l10n.
  auto t = [&](const char* de, const char* en, const char* fr, const char* it) {
    return localizedText(l10n, de, en, fr, it);
  };

  auto* title =
      new QLabel(t("Schlüsselverwaltung", "Key management", "Gestion des clés", "Gestione chiavi"), this);
  title->setObjectName(QStringLiteral("keyFormTitle"));
  VelmoraTextStylesX::apply(title, UITextRole::title, UIRegion::content);
  column->addWidget(title);

  // Rule shared by the optional free-text fields.
  const auto safe = [this](const QString& s) { return KeyFormValidators::optionalSafeText(l10n_, s); };
  // Each line edit is named keyField_<name> so it can be found by name. field() then moves it into
  // its own box with an error label.
  const auto line = [this](const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("keyField_") + name);
    KeyManagementFormFields::decorate(edit);
    return edit;
  };

  // Key
  auto* keyBox = new QWidget(this);
  auto* keyColumn = new QVBoxLayout(keyBox);
  keyColumn->setContentsMargins(0, 0, 0, 0);
  keyColumn->setSpacing(10);
  // Hidden by setState for a distribution that was never saved.
  receipt_ = keyHeaderButton(
      t("Quittung herunterladen", "Download receipt", "Télécharger le reçu", "Scarica ricevuta"), 0xE50D,
      keyBox, QStringLiteral("keyReceiptButton"));
  keyColumn->addWidget(keySectionRow(keyBox, t("Schlüssel", "Key", "Clé", "Chiave"), receipt_));
  auto* laufnummer = line(QStringLiteral("laufnummer"));
  // The validator lets only digits be typed, and an empty text is allowed; optionalInteger still
  // checks the text at save.
  laufnummer->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), laufnummer));
  laufnummer->setInputMethodHints(Qt::ImhDigitsOnly);
  auto* keyGrid = new ResponsiveFormGrid(
      {
          {t("Laufnummer", "Serial number", "Numéro de série", "Numero progressivo"),
           field(QStringLiteral("laufnummer"), laufnummer,
                 [this](const QString& s) { return KeyFormValidators::optionalInteger(l10n_, s); })},
          {QStringLiteral("elo-logic"),
           field(QStringLiteral("elolegic"), line(QStringLiteral("elolegic")), safe)},
          {QStringLiteral("elostar"),
           field(QStringLiteral("elostar"), line(QStringLiteral("elostar")), safe)},
      },
      false, keyBox);
  keyColumn->addWidget(keyGrid);
  column->addWidget(keyBox);

  // Person
  auto* personBox = new QWidget(this);
  auto* personColumn = new QVBoxLayout(personBox);
  personColumn->setContentsMargins(0, 0, 0, 0);
  personColumn->setSpacing(10);
  personSearch_ =
      keyHeaderButton(t("Person suchen", "Search person", "Rechercher une personne", "Cerca persona"), 0xE49C,
                      personBox, QStringLiteral("keyPersonSearchButton"));
  personColumn->addWidget(
      keySectionRow(personBox, t("Person", "Person", "Personne", "Persona"), personSearch_));
  const QString firstLabel = t("Vorname", "First name", "Prénom", "Nome");
  const QString lastLabel = t("Name", "Last name", "Nom", "Cognome");
  // Phone and mobile accept only digits, whitespace and + - / ( ) . while typing, and are checked
  // again by optionalPhone.
  const auto phoneField = [&](const QString& name) {
    auto* edit = line(name);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([\d\s+\-/().]*)")), edit));
    edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    return field(name, edit, [this](const QString& s) { return KeyFormValidators::optionalPhone(l10n_, s); });
  };
  // Each field is made where it stands in the form: the keyboard's Tab follows the order of making.
  const auto emailField = [&] {
    auto* email = line(QStringLiteral("email"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    return field(QStringLiteral("email"), email,
                 [this](const QString& s) { return KeyFormValidators::optionalEmail(l10n_, s); });
  };
  // First and last name are the only required fields here; requiredSafeText gets the field's label
  // for its message.
  auto* personGrid = new ResponsiveFormGrid(
      {
          {t("Anrede", "Salutation", "Civilité", "Titolo"),
           field(QStringLiteral("anrede"), line(QStringLiteral("anrede")), safe)},
          {firstLabel, field(QStringLiteral("vorname"), line(QStringLiteral("vorname")),
                             [this, firstLabel](const QString& s) {
                               return KeyFormValidators::requiredSafeText(l10n_, s, firstLabel);
                             })},
          {lastLabel, field(QStringLiteral("nachname"), line(QStringLiteral("nachname")),
                            [this, lastLabel](const QString& s) {
                              return KeyFormValidators::requiredSafeText(l10n_, s, lastLabel);
                            })},
          {t("Strasse", "Street", "Rue", "Via"),
           field(QStringLiteral("strasse"), line(QStringLiteral("strasse")), safe)},
          {t("PLZ / Ort", "Zip / City", "NPA / Localité", "CAP / Località"),
           field(QStringLiteral("plzOrt"), line(QStringLiteral("plzOrt")), safe)},
          {t("Telefon", "Phone", "Téléphone", "Telefono"), phoneField(QStringLiteral("telefon"))},
          {t("Mobil", "Mobile", "Mobile", "Cellulare"), phoneField(QStringLiteral("mobil"))},
          {t("E-Mail", "Email", "E-mail", "E-mail"), emailField()},
      },
      false, personBox);
  personColumn->addWidget(personGrid);
  column->addWidget(personBox);

  // Distribution
  auto* distBox = new QWidget(this);
  auto* distColumn = new QVBoxLayout(distBox);
  distColumn->setContentsMargins(0, 0, 0, 0);
  distColumn->setSpacing(10);
  return_ =
      keyHeaderButton(t("Schlüsselrückgabe", "Return key", "Restitution de la clé", "Restituzione chiave"),
                      0xF198, distBox, QStringLiteral("keyReturnButton"));
  distColumn->addWidget(keySectionRow(distBox, t("Ausgabe", "Distribution", "Remise", "Consegna"), return_));
  // The combo box is not made through field(): it has no rule and no fields_ entry, and its value
  // is kept in typeOfUseId_.
  typeOfUse_ = new QComboBox(this);
  typeOfUse_->setObjectName(QStringLiteral("keyField_benutzungsart"));
  KeyManagementFormFields::decorate(typeOfUse_);
  // The open list draws its entries as rows of its own width. The style's menu-like entries take
  // their size from the field's style sheet instead: wider than the list, they put the entries'
  // texts out of view when the list opens on the current one.
  typeOfUse_->setItemDelegate(new QStyledItemDelegate(typeOfUse_));
  // The issue and return dates show as button texts set by updateDates; clicking either button
  // opens a date picker.
  issueBox_ = new QPushButton(this);
  issueBox_->setObjectName(QStringLiteral("keyField_ausgabe"));
  KeyManagementFormFields::decorate(issueBox_);
  returnBox_ = new QPushButton(this);
  returnBox_->setObjectName(QStringLiteral("keyField_rueckgabe"));
  KeyManagementFormFields::decorate(returnBox_);
  // updateDates finds this effect again through graphicsEffect() and uses it to dim the return
  // date while there is none.
  auto* opacity = new QGraphicsOpacityEffect(returnBox_);
  returnBox_->setGraphicsEffect(opacity);
  auto* distGrid = new ResponsiveFormGrid(
      {
          {t("Funktion", "Function", "Fonction", "Funzione"),
           field(QStringLiteral("funktion"), line(QStringLiteral("funktion")), safe)},
          {t("Benutzungsart", "Type of use", "Type d'utilisation", "Tipo di utilizzo"), typeOfUse_},
          {t("Depot", "Deposit", "Dépôt", "Deposito"),
           field(QStringLiteral("depot"), line(QStringLiteral("depot")),
                 [this](const QString& s) { return KeyFormValidators::optionalDecimal(l10n_, s); })},
          {t("Ausgabe", "Issued", "Remise", "Consegna"), issueBox_},
          {t("Rückgabe", "Returned", "Restitution", "Restituzione"), returnBox_},
      },
      true, distBox);
  distColumn->addWidget(distGrid);
  distColumn->addSpacing(0);
  const auto multiline = [this](const QString& s) { return KeyFormValidators::optionalMultiline(l10n_, s); };
  // Remark and info grow with their text and share the multi-line rule.
  auto* bemerkung = keyGrowingTextArea(this);
  bemerkung->setObjectName(QStringLiteral("keyField_bemerkung"));
  KeyManagementFormFields::decorate(bemerkung);
  auto* info = keyGrowingTextArea(this);
  info->setObjectName(QStringLiteral("keyField_info"));
  KeyManagementFormFields::decorate(info);
  auto* textGrid = new ResponsiveFormGrid(
      {
          {t("Bemerkung", "Remark", "Remarque", "Nota"),
           field(QStringLiteral("bemerkung"), bemerkung, multiline), true},
          {QStringLiteral("Info"), field(QStringLiteral("info"), info, multiline), true},
      },
      false, distBox);
  distColumn->addWidget(textGrid);
  column->addWidget(distBox);
  grids_ = {keyGrid, personGrid, distGrid, textGrid};

  column->addSpacing(4);
  // Saving runs save(), which validates first; the button sits at the right, under the sections.
  save_ = createFilledButton(t("Speichern", "Save", "Enregistrer", "Salva"), this, UIRegion::content, 0xE550);
  save_->setObjectName(QStringLiteral("keySaveButton"));
  save_->setMinimumHeight(36);
  column->addWidget(save_, 0, Qt::AlignRight);
  column->addSpacing(4);
  // updateRecipient feeds this section with the typed name, the selected distribution's keyId, the
  // drawer's lists and the type-of-use labels.
  recipientKeys_ = new DistributionKeysOverviewSection(l10n, this);
  column->addWidget(recipientKeys_);
  // The stretch takes the spare height, so in a tall pane the content stays at the top.
  column->addStretch(1);

  // Every keystroke in the first or last name updates the recipient section, and so does each
  // setText on them.
  connect(lineEdit(QStringLiteral("vorname")), &QLineEdit::textChanged, this, [this] { updateRecipient(); });
  connect(lineEdit(QStringLiteral("nachname")), &QLineEdit::textChanged, this, [this] { updateRecipient(); });
  // activated fires only for a choice made in the list, not for setCurrentIndex. The new id
  // changes the identity, so rebuildTypeOfUse builds the list again.
  connect(typeOfUse_, &QComboBox::activated, this, [this](int index) {
    typeOfUseId_ = typeOfUse_->itemData(index).toLongLong();
    rebuildTypeOfUse();
  });
  // The coroutines' tasks are dropped; each one takes a ScopeGuard and checks that the form still
  // exists after its awaits.
  connect(issueBox_, &QPushButton::clicked, this, [this] { (void)pickIssueDate(); });
  connect(returnBox_, &QPushButton::clicked, this, [this] { (void)pickReturnDate(); });
  connect(return_, &QPushButton::clicked, this, [this] {
    // A distribution that was never saved has not been handed out: nothing to give back.
    if (state_.isDraftNewDistribution) return;
    // Sets the return date to now in the form only; it reaches the server with the next save.
    returnMs_ = AppTime::now().millisecondsSinceEpoch();
    updateDates();
  });
  connect(save_, &QPushButton::clicked, this, [this] { (void)save(); });
  connect(personSearch_, &QPushButton::clicked, this, [this] { (void)searchAndApplyPerson(); });
  connect(receipt_, &QPushButton::clicked, this, [this] { (void)downloadReceipt(); });
  // Shows today's issue date and the empty type list with its placeholder until setState brings
  // data.
  updateDates();
  rebuildTypeOfUse();
  // Whatever replaces the form (another distribution or key set, a command, another parish, the
  // sign-out) asks before what was typed goes.
  watchUnsavedChanges(
      this, [this] { return hasChanges(); }, [this]() -> const AppLocalizations& { return l10n_; });
}

// The width comes from the column's narrowest side padding, and the height from the usual layout
// hint.
QSize KeyDistributionForm::minimumSizeHint() const {
  return {NarrowingSidePadding::minimumWidth(*column_), QWidget::minimumSizeHint().height()};
}

void KeyDistributionForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Narrows or widens the side padding to the new width.
  NarrowingSidePadding::fit(*column_, width());
}

// Wraps the input and an error label under it in one box, which goes into the grid. Fields are
// registered in the order they are made, and lookups by name take the first match. A null rule
// counts as no error.
QWidget* KeyDistributionForm::field(const QString& name, QWidget* input,
                                    std::function<std::optional<QString>(const QString&)> rule) {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  input->setParent(box);
  column->addWidget(input);
  auto* error = KeyManagementFormFields::errorLabel(box);
  column->addWidget(error);
  fields_.push_back(Field{name, input, error, std::move(rule)});
  return box;
}

// Returns null for an unknown name, and also when the first field with that name is not a
// QLineEdit.
QLineEdit* KeyDistributionForm::lineEdit(const QString& name) const {
  for (const Field& f : fields_)
    if (f.name == name) return qobject_cast<QLineEdit*>(f.input);
  return nullptr;
}

QPlainTextEdit* KeyDistributionForm::textArea(const QString& name) const {
  for (const Field& f : fields_)
    if (f.name == name) return qobject_cast<QPlainTextEdit*>(f.input);
  return nullptr;
}

QLabel* KeyDistributionForm::errorLabel(const QString& name) const {
  for (const Field& f : fields_)
    if (f.name == name) return f.error;
  return nullptr;
}

// An unknown name, or an input that is neither kind of edit, gives an empty string. So the combo
// box and the date buttons are never read here.
QString KeyDistributionForm::textOf(const QString& name) const {
  for (const Field& f : fields_) {
    if (f.name != name) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(f.input)) return edit->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(f.input)) return area->toPlainText();
  }
  return {};
}

// Unknown names are ignored. QLineEdit::setText emits textChanged, so setting a name field also
// runs updateRecipient.
void KeyDistributionForm::setText(const QString& name, const QString& text) {
  for (const Field& f : fields_) {
    if (f.name != name) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(f.input)) edit->setText(text);
    if (auto* area = qobject_cast<QPlainTextEdit*>(f.input)) area->setPlainText(text);
  }
}

// Runs every rule without stopping at the first error, so all messages show at once; the result is
// false if any rule failed.
bool KeyDistributionForm::validate() {
  bool ok = true;
  for (const Field& f : fields_) {
    const std::optional<QString> error = f.validate ? f.validate(textOf(f.name)) : std::nullopt;
    // A field without an error gets an empty, hidden label and loses its error decoration.
    f.error->setText(error.value_or(QString()));
    f.error->setVisible(error.has_value());
    KeyManagementFormFields::setError(f.input, error.has_value());
    ok = ok && !error;
  }
  return ok;
}

void KeyDistributionForm::setState(const KeyManagementDrawerState& state,
                                   const std::vector<TxtModel>& typesOfUse) {
  // The old state is kept because isAnswerToSavedDraft checks the previous list of distributions.
  const KeyManagementDrawerState previous = std::move(state_);
  state_ = state;
  // Compares the whole option lists, so a reload with the same options does not rebuild the combo
  // box.
  const bool typesChanged = typesOfUse != typesOfUse_;
  typesOfUse_ = typesOfUse;
  const std::optional<KeyDistribution>& selected = state.selectedDistribution;
  if (selected && filledId_ == selected->schluesselausgabeId) {
    // The same distribution, changed on the server (returned from its card, saved): the form
    // follows wherever nothing was typed since it was shown.
    if (shown_ && *shown_ != *selected) follow(*shown_, *selected);
    shown_ = selected;
    if (typesChanged) rebuildTypeOfUse();
  } else if (selected && isAnswerToSavedDraft(previous, state)) {
    // The saved draft came back with the server's id: what was typed while it was on its way stays.
    const KeyDistribution sent = *sentDraft_;
    sentDraft_.reset();
    sentDraftId_.reset();
    filledId_ = selected->schluesselausgabeId;
    shown_ = selected;
    follow(sent, *selected);
    if (typesChanged) rebuildTypeOfUse();
  } else if (selected) {
    filledId_ = selected->schluesselausgabeId;
    shown_ = selected;
    fill(*selected);
  } else if (typesChanged) {
    rebuildTypeOfUse();
  }
  // A distribution that was never saved has neither a receipt nor a key to give back yet.
  receipt_->setVisible(!state.isDraftNewDistribution);
  return_->setVisible(!state.isDraftNewDistribution);
  // Runs on every state, since the drawer's distributions and keys may have changed even when the
  // form did not.
  updateRecipient();
}

bool KeyDistributionForm::isAnswerToSavedDraft(const KeyManagementDrawerState& previous,
                                               const KeyManagementDrawerState& next) const {
  // Only a draft still shown as it was sent can be answered. Example: the draft was filled with id
  // 5 and sent; a next state selecting a saved distribution 42 that the previous list did not hold
  // is its answer.
  if (!sentDraftId_ || !sentDraft_ || filledId_ != sentDraftId_ || !next.selectedDistribution ||
      next.isDraftNewDistribution)
    return false;
  const int64_t id = next.selectedDistribution->schluesselausgabeId;
  // The draft's own id selected again is not the server's answer.
  if (id == *sentDraftId_) return false;
  // The answer is new to the list; a distribution chosen meanwhile was there before.
  return std::none_of(previous.distributions.begin(), previous.distributions.end(),
                      [id](const KeyDistribution& d) { return d.schluesselausgabeId == id; });
}

// Used when a new form replaces this one for another language or theme. The texts and the tracking
// members are copied, but not state_ or the type list. The page then calls setState, which finds
// filledId_ matching and merges instead of refilling.
void KeyDistributionForm::takeOver(const KeyDistributionForm& other) {
  for (const Field& f : other.fields_) setText(f.name, other.textOf(f.name));
  filledId_ = other.filledId_;
  shown_ = other.shown_;
  sentDraft_ = other.sentDraft_;
  sentDraftId_ = other.sentDraftId_;
  typeOfUseId_ = other.typeOfUseId_;
  issueMs_ = other.issueMs_;
  returnMs_ = other.returnMs_;
  // Clearing the identity makes rebuildTypeOfUse fill the new combo box even though count and id
  // may match.
  typeOfUseIdentity_.clear();
  rebuildTypeOfUse();
  updateDates();
}

namespace {

// The texts of the form's fields as a distribution fills them.
std::vector<std::pair<QString, QString>> keyFormTexts(const KeyDistribution& d) {
  // The deposit is shown with its trailing zeros cut, keeping at least one decimal. Example: 12.5
  // gives "12.5000000000", then "12.5"; 3 gives "3.0".
  QString depot = QString::number(d.schluesselausgabeDepot, 'f', 10);
  while (depot.endsWith(QLatin1Char('0')) && !depot.endsWith(QStringLiteral(".0"))) depot.chop(1);
  // follow() pairs these entries by index, so both calls must list the fields in the same order,
  // which this one function ensures.
  return {
      {QStringLiteral("anrede"), d.schluesselausgabeAnrede},
      {QStringLiteral("vorname"), d.schluesselausgabeVorname},
      {QStringLiteral("nachname"), d.schluesselausgabeNachname},
      {QStringLiteral("strasse"), d.schluesselausgabeStrasse},
      {QStringLiteral("telefon"), d.schluesselausgabeTel},
      {QStringLiteral("mobil"), d.schluesselausgabeMobile},
      {QStringLiteral("email"), d.schluesselausgabeEmail},
      {QStringLiteral("elolegic"), d.schluesselausgabeElolegic},
      {QStringLiteral("elostar"), d.schluesselausgabeElostar},
      {QStringLiteral("funktion"), d.schluesselausgabeFunktion},
      {QStringLiteral("bemerkung"), d.schluesselausgabeBemerkung},
      {QStringLiteral("info"), d.schluesselausgabeInfo},
      {QStringLiteral("plzOrt"), joinPlzOrt(d.schluesselausgabePlz, d.schluesselausgabeOrt)},
      {QStringLiteral("laufnummer"), QString::number(d.schluesselausgabeLaufnummer)},
      {QStringLiteral("depot"), depot},
  };
}

// A field's text as the form saves it: trimmed, the number and the deposit as numbers ("12,50" is
// 12.5, blank is 0), postcode and place with single blanks. What cannot be read stays as typed.
QString keyFormSavedText(const QString& name, const QString& text) {
  const QString trimmed = text.trimmed();
  // Both numeric fields are compared by value. Example: "12,50" becomes 12.5 and is written
  // "12.5"; "007" becomes "7"; a blank becomes "0".
  if (name == QStringLiteral("depot") || name == QStringLiteral("laufnummer")) {
    if (trimmed.isEmpty()) return QStringLiteral("0");
    bool ok = false;
    const double number = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? QString::number(number, 'g', 15) : trimmed;
  }
  // splitPlzOrt trims the text itself, so the untrimmed text is passed.
  if (name == QStringLiteral("plzOrt")) {
    const PlzOrt plzOrt = splitPlzOrt(text);
    return joinPlzOrt(plzOrt.plz, plzOrt.ort);
  }
  return trimmed;
}

// Zero in the record means no return date.
std::optional<int64_t> keyFormReturn(const KeyDistribution& d) {
  return d.schluesselausgabeZurueck == 0 ? std::nullopt : std::optional<int64_t>(d.schluesselausgabeZurueck);
}

}  // namespace

bool KeyDistributionForm::hasChanges() const {
  // With no distribution shown, nothing counts as changed, so nothing asks before the form is
  // replaced.
  if (!shown_) return false;
  const KeyDistribution& shown = *shown_;
  // Compared as saved on both sides: a form saved with "12,50" holds 12.5 and no change.
  for (const auto& [name, text] : keyFormTexts(shown))
    if (keyFormSavedText(name, textOf(name)) != keyFormSavedText(name, text)) return true;
  if (typeOfUseId_ != shown.txtIdBenutzungsart) return true;
  // A record with issue 0 leaves issueMs_ at its earlier value, so for it the issue date is not
  // compared.
  if (shown.schluesselausgabeAusgabe != 0 && issueMs_ != shown.schluesselausgabeAusgabe) return true;
  return returnMs_ != keyFormReturn(shown);
}

// Overwrites everything typed and clears the error marks. A zero issue date keeps whatever
// issueMs_ held before.
void KeyDistributionForm::fill(const KeyDistribution& d) {
  for (const auto& [name, text] : keyFormTexts(d)) setText(name, text);
  typeOfUseId_ = d.txtIdBenutzungsart;
  if (d.schluesselausgabeAusgabe != 0) issueMs_ = d.schluesselausgabeAusgabe;
  returnMs_ = keyFormReturn(d);
  for (const Field& f : fields_) {
    f.error->hide();
    KeyManagementFormFields::setError(f.input, false);
  }
  rebuildTypeOfUse();
  updateDates();
}

// Three-way merge: a field takes the server's new value only where the server changed it and the
// form's text, as saved, still equals the old value. Example: before "Anna", after "Anne": a form
// still showing "Anna" gets "Anne", while one typed to "Ann" keeps it.
void KeyDistributionForm::follow(const KeyDistribution& before, const KeyDistribution& after) {
  const auto was = keyFormTexts(before);
  const auto now = keyFormTexts(after);
  for (std::size_t i = 0; i < was.size(); ++i) {
    const QString& name = was[i].first;
    if (was[i].second != now[i].second &&
        keyFormSavedText(name, textOf(name)) == keyFormSavedText(name, was[i].second))
      setText(now[i].first, now[i].second);
  }
  // Type of use and the dates follow the same rule: they change only if the user left them as the
  // old record had them.
  if (typeOfUseId_ == before.txtIdBenutzungsart) typeOfUseId_ = after.txtIdBenutzungsart;
  if (after.schluesselausgabeAusgabe != 0 && issueMs_ == before.schluesselausgabeAusgabe)
    issueMs_ = after.schluesselausgabeAusgabe;
  if (returnMs_ == keyFormReturn(before)) returnMs_ = keyFormReturn(after);
  rebuildTypeOfUse();
  updateDates();
}

// Rebuilds only when the number of options or the chosen id differs from the last build, so later
// setState calls do not reset the open list.
void KeyDistributionForm::rebuildTypeOfUse() {
  const QString identity = QStringLiteral("benutzungsart_%1_%2").arg(typesOfUse_.size()).arg(typeOfUseId_);
  if (identity == typeOfUseIdentity_) return;
  typeOfUseIdentity_ = identity;
  // Blocked so that clearing and refilling the list send no signals to listeners.
  const QSignalBlocker block(typeOfUse_);
  typeOfUse_->clear();
  typeOfUse_->setPlaceholderText(
      localizedText(l10n_, "Bitte wählen", "Please select", "Veuillez sélectionner", "Seleziona"));
  const QFontMetrics metrics(typeOfUse_->font());
  int chosen = -1;
  for (const TxtModel& entry : typesOfUse_) {
    // An option without a name shows its id, as "(ID: 7)" for id 7.
    const QString text = entry.txtName.isEmpty() ? QStringLiteral("(ID: %1)").arg(entry.id) : entry.txtName;
    // Long names are elided to 280 pixels in the box's font; the item data holds the id that
    // activated reads back.
    typeOfUse_->addItem(metrics.elidedText(shownServerText(text), Qt::ElideRight, 280),
                        QVariant::fromValue<qlonglong>(entry.id));
    // An id of zero or below never matches, so the index stays -1 and the placeholder shows.
    if (typeOfUseId_ > 0 && entry.id == typeOfUseId_) chosen = typeOfUse_->count() - 1;
  }
  typeOfUse_->setCurrentIndex(chosen);
}

// Without a return date the return box shows "-", is disabled and is dimmed to 40% opacity.
void KeyDistributionForm::updateDates() {
  issueBox_->setText(keyFormDateText(issueMs_));
  returnBox_->setText(returnMs_ ? keyFormDateText(*returnMs_) : QStringLiteral("-"));
  returnBox_->setEnabled(returnMs_.has_value());
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(returnBox_->graphicsEffect()))
    effect->setOpacity(returnMs_ ? 1.0 : 0.4);
}

// Example: first name " Anna " and a blank last name give "Anna". With no distribution selected,
// keyId is 0.
void KeyDistributionForm::updateRecipient() {
  QStringList parts;
  for (const QString& part : {textOf(QStringLiteral("vorname")), textOf(QStringLiteral("nachname"))})
    if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
  const int64_t keyId = state_.selectedDistribution ? state_.selectedDistribution->keyId : 0;
  recipientKeys_->setData(parts.join(QLatin1Char(' ')), keyId, state_.distributions, state_.keys,
                          keyTypeOfUseLabels(typesOfUse_));
}

KeyDistribution KeyDistributionForm::buildDistribution(const KeyModel& key) const {
  const std::optional<KeyDistribution>& existing = state_.selectedDistribution;
  KeyDistribution d;
  // A new distribution takes the current time in milliseconds as its id; the saved one comes back
  // under the server's id.
  d.schluesselausgabeId = existing ? existing->schluesselausgabeId : AppTime::now().millisecondsSinceEpoch();
  d.pfarreiId = key.pfarreiId;
  d.schluesselId = key.schluesselId;
  d.keyId = existing ? existing->keyId : 0;
  bool ok = false;
  // A blank or unreadable serial number is saved as 0.
  const int number = textOf(QStringLiteral("laufnummer")).trimmed().toInt(&ok);
  d.schluesselausgabeLaufnummer = ok ? number : 0;
  // A decimal comma is accepted: "12,50" gives 12.5, and unreadable text gives 0.0.
  const double depot =
      textOf(QStringLiteral("depot")).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
  d.schluesselausgabeDepot = ok ? depot : 0.0;
  d.txtIdBenutzungsart = typeOfUseId_;
  d.schluesselausgabeAusgabe = issueMs_;
  d.schluesselausgabeZurueck = returnMs_.value_or(0);
  // These two fields are copied unchanged from the existing record; a new one keeps the defaults
  // of KeyDistribution.
  if (existing) {
    d.ausgabeAsReceived = existing->ausgabeAsReceived;
    d.zurueckAsReceived = existing->zurueckAsReceived;
  }
  d.schluesselausgabeAnrede = textOf(QStringLiteral("anrede")).trimmed();
  d.schluesselausgabeVorname = textOf(QStringLiteral("vorname")).trimmed();
  d.schluesselausgabeNachname = textOf(QStringLiteral("nachname")).trimmed();
  d.schluesselausgabeStrasse = textOf(QStringLiteral("strasse")).trimmed();
  d.schluesselausgabeTel = textOf(QStringLiteral("telefon")).trimmed();
  d.schluesselausgabeMobile = textOf(QStringLiteral("mobil")).trimmed();
  d.schluesselausgabeEmail = textOf(QStringLiteral("email")).trimmed();
  d.schluesselausgabeElolegic = textOf(QStringLiteral("elolegic")).trimmed();
  d.schluesselausgabeElostar = textOf(QStringLiteral("elostar")).trimmed();
  d.schluesselausgabeFunktion = textOf(QStringLiteral("funktion")).trimmed();
  d.schluesselausgabeBemerkung = textOf(QStringLiteral("bemerkung")).trimmed();
  d.schluesselausgabeInfo = textOf(QStringLiteral("info")).trimmed();
  // The combined field is split again into postal code and town.
  const PlzOrt plzOrt = splitPlzOrt(textOf(QStringLiteral("plzOrt")));
  d.schluesselausgabePlz = plzOrt.plz;
  d.schluesselausgabeOrt = plzOrt.ort;
  d.ts = std::nullopt;
  d.schluesselausgabeDelete = 0;
  return d;
}

QCoro::Task<void> KeyDistributionForm::pickIssueDate() {
  // Taken before the await; if the form has gone by then, scope.get() is null and nothing is
  // touched.
  const platform::ScopeGuard<KeyDistributionForm> scope(&providers_, this);
  const QDate initial = AppTime::fromMillisecondsSinceEpoch(issueMs_).date();
  auto task =
      showKeyDatePicker(this, initial, AppTime::dateTime(2000).date(), AppTime::dateTime(2100).date());
  const std::optional<QDate> day = co_await std::move(task);
  KeyDistributionForm* self = scope.get();
  if (!self || !day) co_return;
  // The chosen day replaces the issue date; a cancelled picker leaves it as it was.
  self->issueMs_ = AppTime::fromWallClock(*day).millisecondsSinceEpoch();
  self->updateDates();
}

QCoro::Task<void> KeyDistributionForm::pickReturnDate() {
  // Without a return date there is nothing to pick; the return button sets one first.
  if (!returnMs_) co_return;
  const platform::ScopeGuard<KeyDistributionForm> scope(&providers_, this);
  const QDate initial = AppTime::fromMillisecondsSinceEpoch(*returnMs_).date();
  auto task =
      showKeyDatePicker(this, initial, AppTime::dateTime(2000).date(), AppTime::dateTime(2100).date());
  const std::optional<QDate> day = co_await std::move(task);
  KeyDistributionForm* self = scope.get();
  if (!self || !day) co_return;
  self->returnMs_ = AppTime::fromWallClock(*day).millisecondsSinceEpoch();
  self->updateDates();
}

QCoro::Task<void> KeyDistributionForm::save() {
  // A click while a save is running does nothing, not even saveFinished.
  if (saving_) co_return;
  // A failed validation leaves the error labels showing and reports false.
  if (!validate()) {
    emit saveFinished(false);
    co_return;
  }
  // The key set chosen in the drawer, else the one of the distribution opened from the full list.
  std::optional<KeyModel> key = state_.selectedKey;
  // Looks up the key whose schluesselId the selected distribution names.
  if (!key && state_.selectedDistribution) {
    for (const KeyModel& k : state_.keys)
      if (k.schluesselId == state_.selectedDistribution->schluesselId) key = k;
  }
  if (!key) {
    providers_.notifier(appMessageBusProvider)
        .warning(localizedText(l10n_, "Bitte wählen Sie einen Schlüssel aus.", "Please select a key.",
                               "Veuillez sélectionner une clé.", "Seleziona una chiave."));
    emit saveFinished(false);
    co_return;
  }
  const KeyDistribution distribution = buildDistribution(*key);
  // A draft, or no selected distribution, is added; anything else is updated.
  const bool isNew = state_.isDraftNewDistribution || !state_.selectedDistribution;
  if (isNew) {
    // The answer comes back under the server's id; it must not refill what is typed meanwhile.
    sentDraft_ = distribution;
    sentDraftId_ = filledId_;
  }
  // Taken before the await: the answer may come after a sign-out, a switch to another parish or
  // the form's end; what it says is told in the distribution's parish only.
  const platform::ScopeGuard<KeyDistributionForm> scope(&providers_, this);
  const TenantMessages messages(&providers_, tenantId_);
  auto& notifier = providers_.notifier(keyManagementDrawerProvider(tenantId_));
  // Set only after every early return above, so those returns never leave it set.
  saving_ = true;
  bool saved = false;
  std::exception_ptr failure;
  try {
    // Both outcomes run through the tenant's drawer notifier; any exception is kept and turned
    // into an error text below.
    auto task = isNew ? notifier.addDistribution(distribution) : notifier.updateDistribution(distribution);
    co_await std::move(task);
    saved = true;
  } catch (...) {
    failure = std::current_exception();
  }
  // The message is shown only if the tenant's container is still there. Localization is read from
  // that container rather than from this form, which may be gone.
  if (platform::ProviderContainer* providers = messages.container()) {
    const AppLocalizations& l10n = *providers->read(appLocalizationsProvider);
    if (saved)
      messages.info(localizedText(l10n, "Formular gespeichert", "Form saved", "Formulaire enregistré",
                                  "Modulo salvato"));
    else
      messages.persistentError(shownServerText(keyManagementErrorText(l10n, failure)));
  }
  KeyDistributionForm* form = scope.get();
  // If the form has gone, its flags and signal no longer matter.
  if (!form) co_return;
  form->saving_ = false;
  // After a failure the draft tracking is cleared, so no later state is taken as its answer.
  if (!saved) {
    form->sentDraft_.reset();
    form->sentDraftId_.reset();
  }
  emit form->saveFinished(saved);
}

// Searches with the typed names: "Anna" and "Muster" give "Anna Muster"; both blank give an empty
// query.
QCoro::Task<void> KeyDistributionForm::searchAndApplyPerson() {
  const platform::ScopeGuard<KeyDistributionForm> scope(&providers_, this);
  const TenantMessages messages(&providers_, tenantId_);
  QStringList parts;
  for (const QString& part : {textOf(QStringLiteral("vorname")), textOf(QStringLiteral("nachname"))})
    if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
  const QString query = parts.join(QLatin1Char(' ')).trimmed();
  auto task = showPersonSearchDialog(this, query, tenantId_);
  const std::optional<PersonSearchSelection> selection = co_await std::move(task);
  KeyDistributionForm* self = scope.get();
  // A form closed, hidden or ended during the dialog takes nothing from it.
  if (!self || !selection || !self->isVisible()) co_return;
  // Only the person fields are overwritten; key and distribution fields stay. Setting the names
  // also updates the recipient section.
  self->setText(QStringLiteral("anrede"), selection->salutation());
  self->setText(QStringLiteral("vorname"), selection->firstName());
  self->setText(QStringLiteral("nachname"), selection->lastName());
  self->setText(QStringLiteral("strasse"), selection->street());
  self->setText(QStringLiteral("plzOrt"), selection->postalCodeAndCity());
  self->setText(QStringLiteral("telefon"), selection->phone());
  self->setText(QStringLiteral("mobil"), selection->mobile());
  self->setText(QStringLiteral("email"), selection->email());
  const QString name = shownServerText(selection->displayName());
  messages.info(localizedText(self->l10n_, QStringLiteral("Person ") + name + QStringLiteral(" übernommen."),
                              QStringLiteral("Person ") + name + QStringLiteral(" applied."),
                              QStringLiteral("Personne ") + name + QStringLiteral(" appliquée."),
                              QStringLiteral("Persona ") + name + QStringLiteral(" applicata.")));
  // Emitted after the message, on the form that is still alive.
  emit self->personApplied();
}

QCoro::Task<void> KeyDistributionForm::downloadReceipt() {
  // Only a saved distribution has a receipt.
  if (!state_.selectedDistribution || state_.isDraftNewDistribution) co_return;
  const int64_t id = state_.selectedDistribution->schluesselausgabeId;
  const int64_t tenant = tenantId_;
  const std::shared_ptr<KeyManagementRepository> repository =
      providers_.read(keyManagementRepositoryProvider);
  // The fetch holds copies of the id, the tenant and the repository, not the form, so it does not
  // depend on this form after it starts.
  std::function<QCoro::Task<KeyFilePayload>()> fetch = [repository, id, tenant] {
    return repository->fetchReceiptPdf(id, tenant);
  };
  auto task = downloadKeyPdf(this, std::move(fetch), providers_);
  co_await std::move(task);
}

// ---------------------------------------------------------------------------------------------
// The page

KeyManagementPage::KeyManagementPage(platform::ProviderContainer& providers, QWidget* parent)
    : QWidget(parent),
      providers_(providers),
      binding_(
          this, [this] { refresh(); }, &providers) {
  // The binding passed in the initializer calls refresh, and refresh decides the content.
  setObjectName(QStringLiteral("keyManagementPage"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Its parts take their colours from the theme when they are made: a theme switch makes them
  // anew, as a language switch does (what was typed into the form stays).
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    // Marks the next refresh as fresh, so every part is made again with the new theme's colours.
    themeChanged_ = true;
    binding_.rebuild();
  });
  // Builds the first content through the binding.
  binding_.rebuild();
}

KeySummaryOverview* KeyManagementPage::overview() const {
  // Each of these four accessors returns the inner widget only while its kind is shown, else null.
  return content_ == Content::overview ? qobject_cast<KeySummaryOverview*>(inner_.data()) : nullptr;
}

KeyDetailSummary* KeyManagementPage::keySummary() const {
  return content_ == Content::keySummary ? qobject_cast<KeyDetailSummary*>(inner_.data()) : nullptr;
}

KeyDistributionForm* KeyManagementPage::form() const {
  return content_ == Content::form ? qobject_cast<KeyDistributionForm*>(inner_.data()) : nullptr;
}

LoadFailurePanel* KeyManagementPage::failurePanel() const {
  return content_ == Content::error ? qobject_cast<LoadFailurePanel*>(inner_.data()) : nullptr;
}

void KeyManagementPage::showContent(Content content, QWidget* widget, bool scrolled) {
  // Deleting the outer widget also deletes the inner one, scroll area included; a null pointer is
  // deleted harmlessly.
  delete current_.data();
  content_ = content;
  inner_ = widget;
  if (scrolled) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("keyManagementScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Narrower than its content allows (the smallest window), it scrolls sideways too: nothing of
    // it is cut off out of reach.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With widgetResizable the content takes the viewport's width until its minimum width forces
    // sideways scrolling.
    scroll->setWidget(widget);
    current_ = scroll;
  } else {
    widget->setParent(this);
    current_ = widget;
  }
  layout_->addWidget(current_);
  // Shown at once, in this call, rather than left to the layout.
  current_->show();
}

void KeyManagementPage::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* sessionValue = session.valueOrNull();
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  auto waiting = [this] {
    // An existing waiting bar is kept rather than made again on each refresh.
    if (content_ == Content::waiting && current_) return;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* progress = new QProgressBar(box);
    // A range of 0 to 0 makes the bar a busy indicator with no progress value.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    column->addWidget(progress, 0, Qt::AlignCenter);
    showContent(Content::waiting, box, false);
  };
  // Without a session or an active tenant there is nothing to load yet.
  if (!sessionValue || sessionValue->activeTenantId == 0) {
    waiting();
    return;
  }
  const int64_t tenant = sessionValue->activeTenantId;
  const auto drawer = binding_.watch(keyManagementDrawerProvider(tenant));
  const auto types = binding_.watch(keyTxtOptionsProvider(KeyTxtOptionsKey{kKeyTypeOfUseKind, tenant}));
  // The options are empty until they are loaded, or when they failed.
  const std::vector<TxtModel> typesOfUse =
      types.valueOrNull() ? *types.valueOrNull() : std::vector<TxtModel>{};
  // Fresh means another tenant, another language or a theme change; exchange clears the theme flag
  // as it reads it.
  const bool fresh = tenant != shownTenant_ || l10n != shownL10n_ || std::exchange(themeChanged_, false);
  shownTenant_ = tenant;
  shownL10n_ = l10n;
  // A reload that still has the last value keeps showing it; only a first load waits.
  if (drawer.isLoading() && !drawer.hasValue()) {
    waiting();
    return;
  }
  if (drawer.hasError() && !drawer.hasValue()) {
    LoadFailurePanel* failure = failurePanel();
    // An existing panel is kept and only its texts change, unless the content must be built anew.
    if (!failure || fresh) {
      failure = new LoadFailurePanel();
      failure->setObjectName(QStringLiteral("keyManagementError"));
      platform::ProviderContainer* providers = &providers_;
      // Retry reloads for the tenant captured here, not for whichever tenant is active when it is
      // clicked.
      connect(failure, &LoadFailurePanel::retryRequested, this,
              [providers, tenant] { key_views::reloadKeyManagement(providers, tenant); });
      showContent(Content::error, failure, false);
    }
    failure->setTexts(key_views::loadFailureText(failure, drawer.error(), *l10n, "KeyManagementPage"),
                      l10n->loadRetry());
    return;
  }
  // Loading and error without a value have returned above, so a value is here.
  const KeyManagementDrawerState& state = *drawer.valueOrNull();
  const auto labels = keyTypeOfUseLabels(typesOfUse);
  // New content is filled before it is shown: showing lays it out, and content filled only after
  // that would ask for its layout again by a posted request, handled after the frame that showed it.
  if (state.selectedDistribution) {
    auto* form = this->form();
    // The form is reused and merged with the new state unless the tenant, language or theme
    // changed.
    if (form && !fresh) {
      form->setState(state, typesOfUse);
      return;
    }
    auto* next = new KeyDistributionForm(providers_, tenant, *l10n);
    // Another language or theme shows the same form: what was entered stays.
    if (form && tenant == formTenant_) next->takeOver(*form);
    formTenant_ = tenant;
    next->setState(state, typesOfUse);
    showContent(Content::form, next, true);
    return;
  }
  if (state.selectedKey) {
    auto* summary = keySummary();
    // The summary is reused only for the same key set and when nothing forces a rebuild.
    if (summary && !fresh && shownKey_ == state.selectedKey->schluesselId) {
      summary->setData(*state.selectedKey, state.distributions, state.activeDataViewMode, labels);
      return;
    }
    summary = new KeyDetailSummary(providers_, tenant, *state.selectedKey);
    shownKey_ = state.selectedKey->schluesselId;
    platform::ProviderContainer* providers = &providers_;
    // Choosing a distribution in the summary selects it in the drawer; the next refresh then shows
    // the form.
    connect(summary, &KeyDetailSummary::distributionChosen, this,
            [providers, tenant](const KeyDistribution& d) {
              providers->notifier(keyManagementDrawerProvider(tenant)).selectDistribution(d);
            });
    summary->setData(*state.selectedKey, state.distributions, state.activeDataViewMode, labels);
    showContent(Content::keySummary, summary, true);
    return;
  }
  auto* overview = this->overview();
  // The overview is shown when neither a distribution nor a key set is selected, and is reused
  // unless the content must be built anew.
  if (overview && !fresh) {
    overview->setData(state.keys, state.distributions, state.activeDataViewMode);
    return;
  }
  overview = new KeySummaryOverview(*l10n);
  overview->setData(state.keys, state.distributions, state.activeDataViewMode);
  showContent(Content::overview, overview, true);
}

}  // namespace velmora
