#pragma once
// The dialog of one entry of a code table of the module: label, short label and sort order. It
// answers with the edited entry and writes nothing itself.

#include <optional>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/models/txt_model.h"

class QLineEdit;

namespace velmora {

class AppLocalizations;
class KeySettingsField;

class TxtConfigurationForm : public QWidget {
  Q_OBJECT
 public:
  TxtConfigurationForm(QString kind, std::optional<TxtModel> existing, const AppLocalizations& l10n,
                       QWidget* parent = nullptr);

  // Checks every field and shows the messages; the entry when all pass.
  std::optional<TxtModel> submit();

  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* shortNameEdit() const { return shortName_; }
  QLineEdit* sortEdit() const { return sort_; }
  KeySettingsField* nameField() const { return nameField_; }
  KeySettingsField* shortNameField() const { return shortNameField_; }
  KeySettingsField* sortField() const { return sortField_; }

 private:
  QString kind_;
  std::optional<TxtModel> existing_;
  const AppLocalizations& l10n_;
  QLineEdit* name_ = nullptr;
  QLineEdit* shortName_ = nullptr;
  QLineEdit* sort_ = nullptr;
  KeySettingsField* nameField_ = nullptr;
  KeySettingsField* shortNameField_ = nullptr;
  KeySettingsField* sortField_ = nullptr;
};

// Shows the dialog over `context`'s window; the edited entry, or none when cancelled or dismissed.
QCoro::Task<std::optional<TxtModel>> showTxtConfigurationDialog(
    QWidget* context, QString kind, QString itemLabel, std::optional<TxtModel> existing = std::nullopt);

}  // namespace velmora
