/*
 * Holds the form and dialog that create or edit one entry of a code table. TxtConfigurationForm
 * shows three editors seeded from an existing entry. Its submit() checks them and builds a
 * TxtModel, without writing anything. buildTxtDialog wires that form into an AppDialog: the
 * content builder creates the form, and the Save button calls submit() and stores the entry in a
 * shared answer before popping. showTxtConfigurationDialog awaits the dialog and returns that
 * answer, or none when the dialog closed without a result.
 */
#include "modules/key_management/presentation/settings/txt_configuration_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "modules/key_management/presentation/settings/key_settings_texts.h"
#include "modules/key_management/presentation/widgets/key_form_widgets/key_form_validators.h"
#include "platform/state/consumer_binding.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"

namespace velmora {

namespace {

QString txtNameLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Bezeichnung", "Label", "Désignation", "Denominazione");
}

}  // namespace

TxtConfigurationForm::TxtConfigurationForm(QString kind, std::optional<TxtModel> existing,
                                           const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)), existing_(std::move(existing)), l10n_(l10n) {
  setObjectName(QStringLiteral("txtConfigurationForm"));
  // A fixed width keeps the dialog from growing or shrinking as messages appear below the fields.
  setFixedWidth(420);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  name_ = keySettingsLineEdit(this);
  name_->setObjectName(QStringLiteral("txtName"));
  name_->setText(existing_ ? existing_->txtName : QString());
  // The asterisk marks the one required field; submit() rejects an empty name.
  nameField_ = new KeySettingsField(txtNameLabel(l10n) + QStringLiteral(" *"), name_, this);
  column->addWidget(nameField_);

  shortName_ = keySettingsLineEdit(this);
  shortName_->setObjectName(QStringLiteral("txtShortName"));
  shortName_->setText(existing_ ? existing_->txtShortTerm.value_or(QString()) : QString());
  shortNameField_ = new KeySettingsField(
      localizedText(l10n, "Kurzbezeichnung", "Short label", "Désignation courte", "Denominazione breve"),
      shortName_, this);
  column->addWidget(shortNameField_);

  // Digits only, so the sort order can be parsed as an integer in submit().
  sort_ = keySettingsLineEdit(this, true);
  sort_->setObjectName(QStringLiteral("txtSort"));
  // An entry with no sort order shows an empty editor rather than 0.
  sort_->setText(existing_ && existing_->txtSort ? QString::number(*existing_->txtSort) : QString());
  sortField_ = new KeySettingsField(localizedText(l10n, "Sortierung", "Sort order", "Tri", "Ordinamento"),
                                    sort_, this);
  column->addWidget(sortField_);
  column->addStretch(1);
}

std::optional<TxtModel> TxtConfigurationForm::submit() {
  const std::optional<QString> nameError =
      KeyFormValidators::requiredSafeText(l10n_, name_->text(), txtNameLabel(l10n_));
  const std::optional<QString> shortError = KeyFormValidators::optionalSafeText(l10n_, shortName_->text());
  const std::optional<QString> sortError = KeyFormValidators::optionalInteger(l10n_, sort_->text());
  // All three checks run before any focus change, so every failing field shows its message at
  // once. Passing fields clear an earlier message.
  nameField_->setError(nameError);
  shortNameField_->setError(shortError);
  sortField_->setError(sortError);
  // The focus goes to the topmost failing field: with both name and sort invalid, the name editor
  // gets it.
  if (nameError)
    name_->setFocus(Qt::OtherFocusReason);
  else if (shortError)
    shortName_->setFocus(Qt::OtherFocusReason);
  else if (sortError)
    sort_->setFocus(Qt::OtherFocusReason);
  if (nameError || shortError || sortError) return std::nullopt;

  TxtModel txt;
  // A new entry starts from fixed defaults for id, langId and ident. An edited entry keeps its
  // own, so the save updates the same record.
  txt.id = existing_ ? existing_->id : 0;
  txt.langId = existing_ ? existing_->langId : 1;
  txt.ident = existing_ ? existing_->ident : 0;
  txt.txtName = name_->text().trimmed();
  // The form does not edit txtSys, so an edited entry carries it over unchanged.
  txt.txtSys = existing_ ? existing_->txtSys : std::nullopt;
  const QString shortName = shortName_->text().trimmed();
  // A blank short label, spaces included, leaves txtShortTerm at the model's default instead of an
  // empty string.
  if (!shortName.isEmpty()) txt.txtShortTerm = shortName;
  // The table's kind is written into every entry, new or edited.
  txt.txtArt = kind_;
  bool ok = false;
  const qlonglong sort = sort_->text().trimmed().toLongLong(&ok);
  // " 12 " is trimmed and stored as 12. An empty editor fails the conversion, so txtSort keeps the
  // model's default.
  if (ok) txt.txtSort = sort;
  return txt;
}

namespace {

struct TxtDialogParts {
  DialogContentBuilder content;
  AppDialogOptions options;
  std::shared_ptr<std::optional<TxtModel>> answer;
};

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
TxtDialogParts buildTxtDialog(QWidget* context, QString kind, const QString& label,
                              std::optional<TxtModel> existing) {
  // Without a context widget or container, the German localizations are used.
  platform::ProviderContainer* container = context ? platform::providerContainerOf(context) : nullptr;
  const AppLocalizations* texts = container ? container->read(appLocalizationsProvider)
                                            : &lookupAppLocalizations(QLocale(QStringLiteral("de")));
  const AppLocalizations& l10n = *texts;
  TxtDialogParts parts;
  // Shared because the Save handler writes it and the coroutine reads it after the dialog closes,
  // long after this function has returned.
  parts.answer = std::make_shared<std::optional<TxtModel>>();
  // With label "Category", the English title is "Edit Category" for an existing entry and "Create
  // Category" for a new one.
  parts.options.title =
      existing ? localizedText(l10n, label + QStringLiteral(" bearbeiten"), QStringLiteral("Edit ") + label,
                               QStringLiteral("Modifier ") + label, QStringLiteral("Modifica ") + label)
               : localizedText(l10n, label + QStringLiteral(" erfassen"), QStringLiteral("Create ") + label,
                               QStringLiteral("Créer ") + label, QStringLiteral("Crea ") + label);
  // Filled in by the content builder and read by the Save handler. The QPointer turns null if the
  // form is deleted first.
  auto form = std::make_shared<QPointer<TxtConfigurationForm>>();
  auto answer = parts.answer;
  parts.options.actionsBuilder = [form, answer, texts](AppDialog& dialog) {
    QPushButton* cancel = createTextButton(KeySettingsTexts::cancel(*texts), &dialog, UIRegion::dialog);
    cancel->setObjectName(QStringLiteral("txtDialogCancel"));
    cancel->setAutoDefault(false);
    QPushButton* save = createFilledButton(KeySettingsTexts::save(*texts), &dialog, UIRegion::dialog, 0xE550);
    save->setObjectName(QStringLiteral("txtDialogSave"));
    save->setDefault(true);
    // pop() is given no result here, so the awaiting coroutine treats Cancel like a dismissal.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog, form, answer] {
      // Ignores clicks that arrive once the dialog is already closing, and clicks after the form
      // is gone.
      if (dialog.isPopped() || !*form) return;
      // A failing submit() leaves the dialog open with the messages shown.
      if (std::optional<TxtModel> txt = (*form)->submit()) {
        *answer = std::move(txt);
        // The answer is stored before pop(true), so the coroutine finds it once the await resumes.
        dialog.pop(true);
      }
    });
    return QList<QWidget*>{cancel, save};
  };
  parts.content = [form, kind = std::move(kind), existing = std::move(existing),
                   texts](AppDialog& dialog) -> QWidget* {
    auto* content = new TxtConfigurationForm(kind, existing, *texts, &dialog);
    *form = content;
    QPointer<QLineEdit> first(content->nameEdit());
    // Deferred to the next event-loop turn, so the focus is set after the dialog has been shown.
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

QCoro::Task<std::optional<TxtModel>> showTxtConfigurationDialog(QWidget* context, QString kind,
                                                                QString itemLabel,
                                                                std::optional<TxtModel> existing) {
  TxtDialogParts parts = buildTxtDialog(context, std::move(kind), itemLabel, std::move(existing));
  auto shown = showAppDialog(context, std::move(parts.content), std::move(parts.options));
  const QVariant result = co_await std::move(shown);
  // An invalid result means the dialog closed without Save, whether through Cancel or a dismissal.
  if (!result.isValid()) co_return std::nullopt;
  // Reached only after Save's pop(true), which follows the write to the answer.
  co_return *parts.answer;
}

}  // namespace velmora
