/*
 * Builds the form for creating or editing a key and runs it inside a modal app dialog. The form is
 * filled from an optional existing key and fills its category box from the active tenant's text
 * options through the provider binding. On submit it validates every field and builds a KeyModel
 * that carries over what the form does not edit. buildKeyDialog connects the form to Cancel and
 * Save buttons and to a shared answer slot. showKeyConfigurationDialog awaits the dialog and
 * returns that answer only when the dialog ends with a valid result.
 */
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "modules/key_management/presentation/settings/key_settings_texts.h"
#include "modules/key_management/presentation/widgets/key_form_widgets/key_form_validators.h"
#include "modules/key_management/state/key_management_providers.h"
#include "shared/components/app_buttons.h"
#include "shared/components/app_switch.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

constexpr std::uint32_t kSaveIcon = 0xE550;
// Kind key that picks which tenant text-option list fills the category box.
const QString kCategoryKind = QStringLiteral("schluesseltyp");

// Shared by the field label and the required-text error in submit, so both name the field the same
// way.
QString numberLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Schlüsselnummer", "Key number", "Numéro de clé", "Numero chiave");
}
QString amountLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Anzahl", "Amount", "Nombre", "Quantità");
}

// The whole trimmed text as a number, or none.
std::optional<int> wholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

// Runs the general integer check first, then enforces a lower bound that is never below 1. For
// example, with minimumAmount 0 the bound is 1. With minimumAmount 3 and text "2", the result is
// "Please enter at least 3". Blank text never passes here, because wholeNumber gives none for it.
std::optional<QString> keyAmountError(const AppLocalizations& l10n, const QString& text, int minimumAmount) {
  if (KeyFormValidators::Result error = KeyFormValidators::optionalInteger(l10n, text)) return error;
  const int minimum = std::max(1, minimumAmount);
  const std::optional<int> amount = wholeNumber(text);
  if (amount && *amount >= minimum) return std::nullopt;
  const QString n = QString::number(minimum);
  return localizedText(l10n, QStringLiteral("Bitte mindestens ") + n + QStringLiteral(" eingeben"),
                       QStringLiteral("Please enter at least ") + n,
                       QStringLiteral("Veuillez saisir au moins ") + n,
                       QStringLiteral("Inserisci almeno ") + n);
}

KeyConfigurationForm::KeyConfigurationForm(KeyConfigurationDialogConfig config, const AppLocalizations& l10n,
                                           platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      config_(std::move(config)),
      l10n_(l10n),
      hasContainer_(container != nullptr),
      binding_(
          this, [this] { refreshCategories(); }, container) {
  setObjectName(QStringLiteral("keyConfigurationForm"));
  setFixedWidth(420);
  const std::optional<KeyModel>& existing = config_.existing;
  // Category ids of 0 or below count as none. The choice is kept apart from the combo box so it
  // survives each refill of the list.
  if (existing && existing->txtIdTyp > 0) chosenCategory_ = existing->txtIdTyp;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  number_ = keySettingsLineEdit(this);
  number_->setObjectName(QStringLiteral("keyNumber"));
  number_->setText(existing ? existing->schluesselNummer : QString());
  numberField_ = new KeySettingsField(numberLabel(l10n) + QStringLiteral(" *"), number_, this);
  column->addWidget(numberField_);

  description_ = keySettingsLineEdit(this);
  description_->setObjectName(QStringLiteral("keyDescription"));
  description_->setText(existing ? existing->schluesselBeschreibung : QString());
  descriptionField_ = new KeySettingsField(
      localizedText(l10n, "Beschreibung", "Description", "Description", "Descrizione"), description_, this);
  column->addWidget(descriptionField_);

  category_ = new QComboBox(this);
  category_->setObjectName(QStringLiteral("keyCategory"));
  category_->setPlaceholderText(
      localizedText(l10n, "Bitte wählen", "Please select", "Veuillez sélectionner", "Seleziona"));
  category_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  category_->setMinimumContentsLength(12);
  category_->view()->setTextElideMode(Qt::ElideRight);
  // Items without valid data leave the earlier choice in place.
  connect(category_, &QComboBox::activated, this, [this](int index) {
    const QVariant id = category_->itemData(index);
    if (id.isValid()) chosenCategory_ = id.toLongLong();
  });
  column->addWidget(new KeySettingsField(
      localizedText(l10n, "Kategorie", "Category", "Catégorie", "Categoria"), category_, this));

  auto* numbers = new QHBoxLayout();
  numbers->setContentsMargins(0, 0, 0, 0);
  numbers->setSpacing(12);
  hook_ = keySettingsLineEdit(this, true);
  hook_->setObjectName(QStringLiteral("keyHook"));
  // Hook numbers of 0 or below show as an empty field. result() then restores them from the
  // existing key.
  hook_->setText(existing && existing->schluesselHaken > 0 ? QString::number(existing->schluesselHaken)
                                                           : QString());
  hookField_ = new KeySettingsField(
      localizedText(l10n, "Haken-Nr.", "Hook no.", "N° de crochet", "N. gancio"), hook_, this);
  numbers->addWidget(hookField_, 1, Qt::AlignTop);
  amount_ = keySettingsLineEdit(this, true);
  amount_->setObjectName(QStringLiteral("keyAmount"));
  // A new key starts with amount 1, which meets the smallest allowed minimum.
  amount_->setText(existing ? QString::number(existing->schluesselAnzahl) : QStringLiteral("1"));
  amountField_ = new KeySettingsField(amountLabel(l10n) + QStringLiteral(" *"), amount_, this);
  numbers->addWidget(amountField_, 1, Qt::AlignTop);
  column->addLayout(numbers);

  remark_ = keySettingsTextArea(this, 2, 4);
  remark_->setObjectName(QStringLiteral("keyRemark"));
  remark_->setPlainText(existing ? existing->schluesselBemerkung : QString());
  remarkField_ =
      new KeySettingsField(localizedText(l10n, "Bemerkung", "Remark", "Remarque", "Nota"), remark_, this);
  column->addWidget(remarkField_);

  if (config_.showActiveSwitch) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(localizedText(l10n, "Aktiv", "Active", "Actif", "Attivo"), this);
    label->setTextFormat(Qt::PlainText);
    VelmoraTextStylesX::apply(label, UITextRole::body, UIRegion::dialog);
    active_ = new AppSwitch(this);
    active_->setObjectName(QStringLiteral("keyActive"));
    active_->setAccessibleName(label->text());
    active_->setFocusPolicy(Qt::StrongFocus);
    active_->setChecked(existing ? existing->isActive() : true);
    // An active key can only be switched off when canDeactivate is set. A new key or an inactive
    // key always gets an enabled switch, and a new key starts switched on.
    active_->setEnabled(config_.canDeactivate || !(existing && existing->isActive()));
    label->setBuddy(active_);
    row->addWidget(label, 1);
    row->addWidget(active_);
    column->addLayout(row);
  }
  column->addStretch(1);

  // Rebuilding through the binding runs refreshCategories under the binding, so its watch
  // subscribes and later changes refill the list. Without a container the list simply stays empty.
  if (hasContainer_) {
    binding_.rebuild();
  } else {
    refreshCategories();
  }
}

QString KeyConfigurationForm::title() const {
  return config_.existing
             ? localizedText(l10n_, "Schlüssel bearbeiten", "Edit key", "Modifier la clé", "Modifica chiave")
             : localizedText(l10n_, "Schlüssel erfassen", "Create key", "Créer une clé", "Crea chiave");
}

void KeyConfigurationForm::refreshCategories() {
  std::vector<TxtModel> entries;
  // Entries stay empty with no container, while the options are still loading, or when they failed
  // to load.
  if (hasContainer_) {
    const KeyTxtOptionsKey table{kCategoryKind, watchActiveTenantId(binding_)};
    const auto value = binding_.watch(keyTxtOptionsProvider(table));
    if (const auto* list = value.valueOrNull(); list && !value.hasError()) entries = *list;
  }
  // Blocks signals from category_ while the list is cleared and rebuilt.
  const QSignalBlocker block(category_);
  category_->clear();
  int shown = -1;
  for (const TxtModel& entry : entries) {
    // Entries with a blank name show their id instead, for example "(ID: 7)".
    const QString text = entry.txtName.isEmpty() ? QStringLiteral("(ID: %1)").arg(entry.id) : entry.txtName;
    category_->addItem(shownServerText(text), QVariant::fromValue<qlonglong>(entry.id));
    if (chosenCategory_ && *chosenCategory_ > 0 && entry.id == *chosenCategory_)
      shown = category_->count() - 1;
  }
  // Index -1 shows the placeholder when the chosen id is not in the list. chosenCategory_ keeps
  // that id, so result() still sends it.
  category_->setCurrentIndex(shown);
}

// Every field is checked and every error set in one pass, so all problems show at once. The
// category is not validated.
std::optional<KeyModel> KeyConfigurationForm::submit() {
  const std::optional<QString> numberError =
      KeyFormValidators::requiredSafeText(l10n_, number_->text(), numberLabel(l10n_));
  const std::optional<QString> descriptionError =
      KeyFormValidators::optionalSafeText(l10n_, description_->text());
  const std::optional<QString> hookError = KeyFormValidators::optionalInteger(l10n_, hook_->text());
  const std::optional<QString> amountError = keyAmountError(l10n_, amount_->text(), config_.minimumAmount);
  const std::optional<QString> remarkError =
      KeyFormValidators::optionalMultiline(l10n_, remark_->toPlainText());
  numberField_->setError(numberError);
  descriptionField_->setError(descriptionError);
  hookField_->setError(hookError);
  amountField_->setError(amountError);
  remarkField_->setError(remarkError);
  const std::pair<const std::optional<QString>*, QWidget*> checks[] = {{&numberError, number_},
                                                                       {&descriptionError, description_},
                                                                       {&hookError, hook_},
                                                                       {&amountError, amount_},
                                                                       {&remarkError, remark_}};
  // Focus goes to the first failing editor in form order, and no key is returned.
  for (const auto& [error, editor] : checks) {
    if (error->has_value()) {
      editor->setFocus(Qt::OtherFocusReason);
      return std::nullopt;
    }
  }
  return result();
}

KeyModel KeyConfigurationForm::result() const {
  const std::optional<KeyModel>& existing = config_.existing;
  KeyModel key;
  // A new key's id is the current time in milliseconds since the epoch.
  key.schluesselId = existing ? existing->schluesselId : AppTime::now().millisecondsSinceEpoch();
  // A hook number the field leaves empty (none, or one below 1) goes back as the key set has it
  // while the field stays empty; likewise the active flag while the switch stays as shown.
  key.schluesselHaken = wholeNumber(hook_->text()).value_or(existing ? std::min(existing->schluesselHaken, 0) : 0);
  key.schluesselNummer = number_->text().trimmed();
  key.schluesselBeschreibung = description_->text().trimmed();
  key.schluesselBemerkung = remark_->toPlainText().trimmed();
  key.txtIdTyp = chosenCategory_.value_or(0);
  key.pfarreiId = existing ? existing->pfarreiId : 0;
  if (active_) {
    // When the switch matches the stored state, the raw stored value is kept as it is. Only an
    // actual toggle writes 1 or 0.
    key.schluesselActiv = existing && active_->isChecked() == existing->isActive() ? existing->schluesselActiv
                                                                                  : (active_->isChecked() ? 1 : 0);
  } else {
    // Without a switch, an existing key keeps its flag and a new key is active (1).
    key.schluesselActiv = existing ? existing->schluesselActiv : 1;
  }
  // The fallback 1 only applies if the text is not a whole number. submit() returns no key in that
  // case.
  key.schluesselAnzahl = wholeNumber(amount_->text()).value_or(1);
  // The timestamp and delete flag are carried over from the existing key unchanged, or left empty
  // and 0 for a new key.
  key.ts = existing ? existing->ts : std::nullopt;
  key.schluesselDelete = existing ? existing->schluesselDelete : 0;
  return key;
}

namespace {

// The answer is shared between the Save handler and the awaiting coroutine, so the coroutine can
// read the key after the dialog closes.
struct KeyDialogParts {
  DialogContentBuilder content;
  AppDialogOptions options;
  std::shared_ptr<std::optional<KeyModel>> answer;
};

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
KeyDialogParts buildKeyDialog(QWidget* context, KeyConfigurationDialogConfig config) {
  // Without a provider container, German texts are used and the category list stays empty.
  platform::ProviderContainer* container = context ? platform::providerContainerOf(context) : nullptr;
  const AppLocalizations& l10n = container ? *container->read(appLocalizationsProvider)
                                           : lookupAppLocalizations(QLocale(QStringLiteral("de")));
  const AppLocalizations* texts = &l10n;
  // The content builder fills this slot when it creates the form, which lets the Save handler
  // reach the form. The QPointer becomes null if the form is destroyed.
  auto form = std::make_shared<QPointer<KeyConfigurationForm>>();
  KeyDialogParts parts;
  parts.answer = std::make_shared<std::optional<KeyModel>>();
  parts.options.title =
      config.existing
          ? localizedText(l10n, "Schlüssel bearbeiten", "Edit key", "Modifier la clé", "Modifica chiave")
          : localizedText(l10n, "Schlüssel erfassen", "Create key", "Créer une clé", "Crea chiave");
  auto answer = parts.answer;
  parts.options.actionsBuilder = [form, answer, texts](AppDialog& dialog) {
    const AppLocalizations& l10n = *texts;
    QPushButton* cancel = createTextButton(KeySettingsTexts::cancel(l10n), &dialog, UIRegion::dialog);
    cancel->setObjectName(QStringLiteral("keyDialogCancel"));
    cancel->setAutoDefault(false);
    QPushButton* save =
        createFilledButton(KeySettingsTexts::save(l10n), &dialog, UIRegion::dialog, kSaveIcon);
    save->setObjectName(QStringLiteral("keyDialogSave"));
    save->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog, form, answer] {
      // Clicks that arrive after the dialog has closed, or after the form is gone, do nothing.
      if (dialog.isPopped() || !*form) return;
      // If validation fails, the dialog stays open with the field errors shown. The answer is set
      // before pop(true), so it is already in place when the awaiting coroutine resumes.
      if (std::optional<KeyModel> key = (*form)->submit()) {
        *answer = std::move(key);
        dialog.pop(true);
      }
    });
    return QList<QWidget*>{cancel, save};
  };
  parts.content = [form, config = std::move(config), texts, container](AppDialog& dialog) -> QWidget* {
    auto* content = new KeyConfigurationForm(config, *texts, container, &dialog);
    *form = content;
    QPointer<QLineEdit> first(content->numberEdit());
    // Focus is deferred to a later event-loop pass, after the form has been returned to the
    // dialog. The guard skips it if the field was destroyed in between.
    QTimer::singleShot(0, content, [first] {
      if (first) first->setFocus(Qt::OtherFocusReason);
    });
    // Escape and the window's close ask before what was typed goes ("Abbrechen" is the user's own
    // choice to drop it).
    const AppLocalizations* l10n = texts;
    new UnsavedChangesGuard(&dialog, fieldChangesSince(content), [l10n] { return unsavedChangesMessage(*l10n); },
                            [l10n]() -> const AppLocalizations& { return *l10n; });
    return content;
  };
  return parts;
}

}  // namespace

QCoro::Task<std::optional<KeyModel>> showKeyConfigurationDialog(QWidget* context,
                                                                std::optional<KeyModel> existing,
                                                                int minimumAmount, bool canDeactivate,
                                                                bool showActiveSwitch) {
  KeyDialogParts parts = buildKeyDialog(
      context,
      KeyConfigurationDialogConfig{std::move(existing), minimumAmount, canDeactivate, showActiveSwitch});
  auto shown = showAppDialog(context, std::move(parts.content), std::move(parts.options));
  const QVariant result = co_await std::move(shown);
  // The stored answer is returned only when the dialog result is valid. Any other way of closing
  // gives no key.
  if (!result.isValid()) co_return std::nullopt;
  co_return *parts.answer;
}

QCoro::Task<std::optional<KeyModel>> showAddKeyDialog(QWidget* context) {
  // New keys need an amount of at least 1 and have no active switch, so result() marks them
  // active.
  auto shown = showKeyConfigurationDialog(context, std::nullopt, 1, true, false);
  std::optional<KeyModel> result = co_await std::move(shown);
  co_return result;
}

QCoro::Task<std::optional<KeyModel>> showEditKeyDialog(QWidget* context, KeyModel key, int minimumAmount) {
  // The switch is hidden here too, so an edited key always keeps its stored active flag.
  auto shown = showKeyConfigurationDialog(context, std::move(key), minimumAmount, true, false);
  std::optional<KeyModel> result = co_await std::move(shown);
  co_return result;
}

}  // namespace velmora
