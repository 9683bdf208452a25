#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {

// A field of the settings forms: its label above the editor and, after a failed check, the
// message below it in the error colour.
class KeySettingsField : public QWidget {
  Q_OBJECT
 public:
  KeySettingsField(const QString& label, QWidget* editor, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  QWidget* editor() const { return editor_; }
  QLabel* errorLabel() const { return error_; }
  void setLabel(const QString& label);
  // Shows the message, or hides it for none.
  void setError(const std::optional<QString>& error);
  std::optional<QString> error() const { return errorText_; }

 private:
  void restyle();

  QLabel* label_ = nullptr;
  QWidget* editor_ = nullptr;
  QLabel* error_ = nullptr;
  std::optional<QString> errorText_;
};

// A single-line editor of the forms; `digitsOnly` lets nothing but 0–9 be typed.
QLineEdit* keySettingsLineEdit(QWidget* parent, bool digitsOnly = false);
// A plain-text editor between `minLines` and `maxLines` lines high.
QPlainTextEdit* keySettingsTextArea(QWidget* parent, int minLines, int maxLines);
// The text of a single- or multi-line editor.
QString keySettingsEditorText(const QWidget* editor);

}  // namespace velmora
