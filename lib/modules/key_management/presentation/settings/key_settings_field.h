#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {

class TenantMessages;

namespace platform {
class ProviderContainer;
}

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

// The keys of a row of a settings list: Enter runs `edit`; Up and Down move the focus to the
// neighbouring row (a direct child of the same parent and class). Returns whether the key was taken.
bool handleKeySettingsRowKey(QWidget* row, QKeyEvent* event, const std::function<void()>& edit);

// Reports a finished change of the settings on the message bus: `done` as a success, or
// `failedPrefix` with the server's reason for `failure`. Quiet once the parish of `messages` is no
// longer the active one (or the user signed out).
void reportKeySettingsChange(const TenantMessages& messages, std::exception_ptr failure,
                             const QString& failedPrefix, const QString& done);

}  // namespace velmora
