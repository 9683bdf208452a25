/*
 * Builds the shared pieces of the key-management forms: a rounded section box and its titled
 * header, the input look with an error state, a hidden error message label and a label-plus-input
 * wrapper. The two style sheet builders in the anonymous namespace take an AppTheme and are handed
 * to setThemedStyleSheet as functions, not as finished strings. The error state is a dynamic
 * property, keyFieldError, which setError flips and the input sheet matches with an attribute
 * selector. An input must therefore have been through decorate for setError to change its look.
 */
#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

QString keySectionSheet(const AppTheme& theme) {
  // Matches by object name, so only the frame that sectionBox names keySectionBox gets this
  // background; widgets inside the box keep their own look.
  return QStringLiteral("QFrame#keySectionBox { background: %1; border-radius: 10px; }")
      .arg(theme.colorScheme.surfaceContainerHighest.name());
}

QString keyInputSheet(const AppTheme& theme) {
  const ColorScheme& s = theme.colorScheme;
  // %1 to %5 are filled in the order of the arg call: surface, outline variant, primary, error,
  // on-surface. %1 and %2 are used again for buttons.
  return QStringLiteral(
             "QLineEdit, QPlainTextEdit, QComboBox { background: %1; border: 1px solid %2; border-radius: "
             "10px;"
             " padding: 6px 12px; }"
             "QComboBox::drop-down { border: none; width: 24px; }"
             "QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; padding: 6px 12px;"
             " text-align: left; color: %5; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QPushButton:focus { border: 1.4px "
             "solid %3; }"
             "*[keyFieldError=\"true\"] { border: 1.4px solid %4; }")
      .arg(s.surface.name(), s.outlineVariant.name(), s.primary.name(), s.error.name(), s.onSurface.name());
}

}  // namespace

QFrame* KeyManagementFormFields::sectionBox(QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("keySectionBox"));
  setThemedStyleSheet(box, keySectionSheet);
  return box;
}

QFrame* KeyManagementFormFields::sectionHeader(QWidget* parent, const QString& title) {
  QFrame* box = sectionBox(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(10, 8, 10, 8);
  auto* label = new QLabel(title, box);
  label->setObjectName(QStringLiteral("keySectionTitle"));
  label->setTextFormat(Qt::PlainText);
  VelmoraTextStylesX::apply(label, UITextRole::title, UIRegion::content);
  QFont f = label->font();
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  row->addWidget(label);
  return box;
}

void KeyManagementFormFields::decorate(QWidget* input, const QString& hint) {
  // Only a QLineEdit gets the hint as its placeholder, and an empty hint leaves any existing
  // placeholder alone. Other inputs get just the sheet.
  if (auto* line = qobject_cast<QLineEdit*>(input); line && !hint.isEmpty()) line->setPlaceholderText(hint);
  setThemedStyleSheet(input, keyInputSheet);
}

void KeyManagementFormFields::setError(QWidget* input, bool error) {
  // Qt evaluates a property selector again only when the widget is polished again, so after the
  // property changes the style is unpolished and polished. An unchanged value returns early and
  // skips that restyle.
  if (input->property("keyFieldError").toBool() == error) return;
  input->setProperty("keyFieldError", error);
  input->style()->unpolish(input);
  input->style()->polish(input);
}

QLabel* KeyManagementFormFields::errorLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("keyFieldError"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont f = label->font();
  f.setPixelSize(11);
  label->setFont(f);
  QPalette p = label->palette();
  // The error colour is read from the theme current at creation and set once in the palette.
  p.setColor(QPalette::WindowText, currentTheme().colorScheme.error);
  label->setPalette(p);
  label->hide();
  return label;
}

QWidget* KeyManagementFormFields::labeledField(QWidget* parent, const QString& label, QWidget* child,
                                               bool stacked) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("keyLabeledField"));
  auto* text = new QLabel(label, box);
  text->setObjectName(QStringLiteral("keyFieldLabel"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(false);
  VelmoraTextStylesX::apply(text, UITextRole::body, UIRegion::content);
  child->setParent(box);
  if (stacked) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(text, 0, Qt::AlignLeft);
    column->addWidget(child);
  } else {
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    text->setMinimumWidth(110);
    // The label is at least 110 px wide, and wider when its text needs it: a size hint of 140
    // gives 148, while one of 90 gives 110.
    text->setMinimumWidth(std::max(110, text->sizeHint().width() + 8));
    text->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The 6 px top margin equals the 6 px vertical padding the input sheet gives inputs.
    text->setContentsMargins(0, 6, 8, 0);
    row->addWidget(text, 0, Qt::AlignTop);
    // Stretch 1 gives the input all the width beyond the label.
    row->addWidget(child, 1);
  }
  return box;
}

}  // namespace velmora
