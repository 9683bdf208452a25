/*
 * Provides settings forms with a labelled editor that has an error line beneath it, plus helpers
 * used around such forms. The helpers create a line edit or text area in the theme's body font,
 * read an editor's text, route Enter and the arrow keys on list rows, and post the outcome of a
 * change as a tenant message. KeySettingsField takes ownership of the editor it is given, mirrors
 * its label into the editor's accessible name, and restyles its labels on every theme change.
 */
#include "modules/key_management/presentation/settings/key_settings_field.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/server_text.h"
#include "modules/key_management/data/key_management_errors.h"
#include "platform/state/provider_container.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// The label's buddy is the editor, so the label's mnemonic moves focus to the editor.
KeySettingsField::KeySettingsField(const QString& label, QWidget* editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = new QLabel(label, this);
  label_->setTextFormat(Qt::PlainText);
  label_->setBuddy(editor);
  column->addWidget(label_);
  editor->setParent(this);
  editor->setAccessibleName(label);
  column->addWidget(editor);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("fieldError"));
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  restyle();
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { restyle(); });
}

void KeySettingsField::setLabel(const QString& label) {
  label_->setText(label);
  editor_->setAccessibleName(label);
}

// Clearing the error hides the line and resets the editor's hasError property and tooltip. The
// tooltip is HTML-escaped because Qt may show tooltip text as rich text.
void KeySettingsField::setError(const std::optional<QString>& error) {
  errorText_ = error;
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
  editor_->setProperty("hasError", error.has_value());
  editor_->setToolTip(error ? error->toHtmlEscaped() : QString());
}

void KeySettingsField::restyle() {
  const AppTheme& theme = currentTheme();
  VelmoraTextStylesX::applyTo(label_, theme.textTheme.bodySmall.withColor(theme.inputDecoration.labelColor));
  VelmoraTextStylesX::applyTo(error_, theme.textTheme.bodySmall.withColor(theme.colorScheme.error));
}

QLineEdit* keySettingsLineEdit(QWidget* parent, bool digitsOnly) {
  auto* edit = new QLineEdit(parent);
  edit->setFont(currentTheme().textTheme.bodyLarge.toFont());
  if (digitsOnly) {
    // The pattern accepts only digits and also an empty field, with no limit on length.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
  }
  return edit;
}

QPlainTextEdit* keySettingsTextArea(QWidget* parent, int minLines, int maxLines) {
  auto* area = new QPlainTextEdit(parent);
  area->setTabChangesFocus(true);
  setThemedStyleSheet(area, textAreaStyleSheet);
  area->setFont(currentTheme().textTheme.bodyLarge.toFont());
  // Height is lines times line spacing plus the frame, two frame widths and 8 px padding on each
  // side, and the document margin on both sides. With spacing 20, frame width 1 and margin 4,
  // frame is 26, so three lines give 86 px.
  const int line = area->fontMetrics().lineSpacing();
  const int frame = 2 * (area->frameWidth() + 8) + static_cast<int>(area->document()->documentMargin() * 2);
  area->setMinimumHeight(minLines * line + frame);
  area->setMaximumHeight(maxLines * line + frame);
  return area;
}

// Any other editor type yields an empty string.
QString keySettingsEditorText(const QWidget* editor) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(editor)) return edit->text();
  if (const auto* area = qobject_cast<const QPlainTextEdit*>(editor)) return area->toPlainText();
  return {};
}

// Returns true when the key is consumed. Rows are the parent's children of exactly the row's
// class, in child order. Up on the first row or Down on the last moves nowhere but is still
// consumed, as is an arrow key on a row with no parent.
bool handleKeySettingsRowKey(QWidget* row, QKeyEvent* event, const std::function<void()>& edit) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (edit) edit();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      QWidget* parent = row->parentWidget();
      if (!parent) return true;
      QList<QWidget*> siblings;
      for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->metaObject() == row->metaObject()) siblings.append(widget);
      }
      const qsizetype at = siblings.indexOf(row) + (event->key() == Qt::Key_Down ? 1 : -1);
      if (at >= 0 && at < siblings.size()) siblings[at]->setFocus(Qt::TabFocusReason);
      return true;
    }
    default:
      return false;
  }
}

// Nothing is reported without a container. A failure becomes a persistent error of the prefix plus
// the localized server text; otherwise the done text is shown as success.
void reportKeySettingsChange(const TenantMessages& messages, std::exception_ptr failure,
                             const QString& failedPrefix, const QString& done) {
  platform::ProviderContainer* providers = messages.container();
  if (!providers) return;
  if (failure) {
    messages.persistentError(failedPrefix + shownServerText(keyManagementErrorText(
                                                *providers->read(appLocalizationsProvider), failure)));
  } else {
    messages.success(done);
  }
}

}  // namespace velmora
