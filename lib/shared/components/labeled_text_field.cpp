/*
 * Builds a themed column with the label above a row that holds the line edit and, once requested,
 * a suffix button. The prefix icon lives as a leading action inside the edit itself. Subclasses
 * work through the protected edit_ and suffix_ pointers; setSuffixButton depends on the row being
 * the column's second item.
 */
#include "shared/components/labeled_text_field.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/components/app_buttons.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

LabeledTextField::LabeledTextField(const QString& label, QWidget* parent) : QWidget(parent) {
  const AppTheme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = new QLabel(label, this);
  VelmoraTextStylesX::applyTo(label_, theme.textTheme.bodySmall.withColor(theme.inputDecoration.labelColor));
  column->addWidget(label_);
  // The row must stay the column's second item, because setSuffixButton finds it by index 1.
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  edit_ = new QLineEdit(this);
  edit_->setFont(theme.textTheme.bodyLarge.toFont());
  row->addWidget(edit_, 1);
  column->addLayout(row);
}

QString LabeledTextField::label() const { return label_->text(); }

void LabeledTextField::setPrefixIcon(std::uint32_t codePoint) {
  // Removing the previous action means repeated calls leave exactly one prefix icon.
  if (prefixAction_) edit_->removeAction(prefixAction_);
  prefixAction_ = edit_->addAction(AppIcons::icon(codePoint, currentTheme().colorScheme.onSurfaceVariant),
                                   QLineEdit::LeadingPosition);
}

QToolButton* LabeledTextField::setSuffixButton(std::uint32_t codePoint, const QString& tooltip) {
  // The button is created and added once; later calls only swap its icon and tooltip.
  if (!suffix_) {
    suffix_ = createIconButton(codePoint, tooltip, this, 20, true);
    static_cast<QHBoxLayout*>(layout()->itemAt(1)->layout())->addWidget(suffix_);
  }
  suffix_->setIcon(AppIcons::icon(codePoint, currentTheme().colorScheme.onSurfaceVariant));
  suffix_->setToolTip(tooltip);
  return suffix_;
}

}  // namespace velmora
