#pragma once
// The key-set dialog: number, description, category, hook number, amount, remark and (when asked
// for) the active switch. It answers with the edited key set and writes nothing itself.

#include <optional>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "modules/key_management/models/key_model.h"
#include "platform/state/consumer_binding.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {

class AppLocalizations;
class AppSwitch;
class KeySettingsField;

struct KeyConfigurationDialogConfig {
  std::optional<KeyModel> existing;
  int minimumAmount = 1;
  bool canDeactivate = true;
  bool showActiveSwitch = true;
};

// The amount check: a number (optionalInteger) of at least the minimum (raised to 1); an empty
// amount fails with the minimum message.
std::optional<QString> keyAmountError(const AppLocalizations& l10n, const QString& text, int minimumAmount);

// The form of the dialog. The categories follow the "schluesseltyp" code table of `container`
// (none without one).
class KeyConfigurationForm : public QWidget {
  Q_OBJECT
 public:
  KeyConfigurationForm(KeyConfigurationDialogConfig config, const AppLocalizations& l10n,
                       platform::ProviderContainer* container, QWidget* parent = nullptr);

  // Checks every field and shows the messages; the key set when all pass.
  std::optional<KeyModel> submit();

  QString title() const;
  QLineEdit* numberEdit() const { return number_; }
  QLineEdit* descriptionEdit() const { return description_; }
  QComboBox* categoryBox() const { return category_; }
  QLineEdit* hookEdit() const { return hook_; }
  QLineEdit* amountEdit() const { return amount_; }
  QPlainTextEdit* remarkEdit() const { return remark_; }
  AppSwitch* activeSwitch() const { return active_; }
  KeySettingsField* numberField() const { return numberField_; }
  KeySettingsField* amountField() const { return amountField_; }
  KeySettingsField* hookField() const { return hookField_; }
  KeySettingsField* descriptionField() const { return descriptionField_; }
  KeySettingsField* remarkField() const { return remarkField_; }

 private:
  void refreshCategories();
  KeyModel result() const;

  KeyConfigurationDialogConfig config_;
  const AppLocalizations& l10n_;
  std::optional<int64_t> chosenCategory_;
  bool hasContainer_ = false;
  QLineEdit* number_ = nullptr;
  QLineEdit* description_ = nullptr;
  QComboBox* category_ = nullptr;
  QLineEdit* hook_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QPlainTextEdit* remark_ = nullptr;
  AppSwitch* active_ = nullptr;
  KeySettingsField* numberField_ = nullptr;
  KeySettingsField* descriptionField_ = nullptr;
  KeySettingsField* hookField_ = nullptr;
  KeySettingsField* amountField_ = nullptr;
  KeySettingsField* remarkField_ = nullptr;
  platform::ConsumerBinding binding_;  // last: it goes first
};

// Shows the dialog modally over `context`'s window; the edited key set, or none when cancelled or
// dismissed.
QCoro::Task<std::optional<KeyModel>> showKeyConfigurationDialog(
    QWidget* context, std::optional<KeyModel> existing = std::nullopt, int minimumAmount = 1,
    bool canDeactivate = true, bool showActiveSwitch = true);
// A new key set, without the active switch.
QCoro::Task<std::optional<KeyModel>> showAddKeyDialog(QWidget* context);
// The key set with that minimum amount, without the active switch.
QCoro::Task<std::optional<KeyModel>> showEditKeyDialog(QWidget* context, KeyModel key, int minimumAmount);

}  // namespace velmora
