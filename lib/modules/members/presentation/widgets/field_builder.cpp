#include "modules/members/presentation/widgets/field_builder.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/utils/app_time.h"
#include "core/utils/field_label_localizer.h"
#include "core/utils/server_text.h"
#include "shared/theme/app_style.h"

namespace velmora {

QString FieldBuilder::label(const FieldModel& field, const AppLocalizations& l10n) {
  return FieldLabelLocalizer::resolveField(l10n, field.fieldSys, field.fieldLabel);
}

QString FieldBuilder::formatDate(const QString& value, AppLanguage language) {
  if (const std::optional<ZoneTime> date = AppTime::tryParse(value))
    return date->date().toString(numericDatePattern(language));
  // A date the server keeps as day.month.year text (as the person icon reads a birth date) is a
  // date too: it reads the same as every other date of the language.
  const QDate day = QDate::fromString(value.trimmed(), QStringLiteral("dd.MM.yyyy"));
  return day.isValid() ? day.toString(numericDatePattern(language)) : value;
}

QWidget* FieldBuilder::build(const ResolvedViewFieldModel& field, const QString& value, const MemberTxtMap& txtMap,
                             const AppLocalizations& l10n, QWidget* parent) {
  // 6 above and below; the outlined box holds the floating label and the value.
  auto* outer = new QWidget(parent);
  outer->setObjectName(QStringLiteral("memberField_%1").arg(field.field.id));
  auto* outerLayout = new QVBoxLayout(outer);
  outerLayout->setContentsMargins(0, 6, 0, 6);
  auto* box = new QFrame(outer);
  box->setObjectName(QStringLiteral("memberFieldBox"));
  // The box draws the outline; the value inside is shown flat (no frame or fill of its own).
  box->setStyleSheet(QStringLiteral(
      "#memberFieldBox { border: 1px solid palette(mid); border-radius: 4px; }"
      "#memberFieldBox QLineEdit, #memberFieldBox QComboBox { border: none; background: transparent;"
      " color: palette(text); padding: 0; }"));
  outerLayout->addWidget(box);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 4, 10, 6);
  column->setSpacing(0);

  const QString caption = label(field.field, l10n);
  if (!caption.isEmpty()) {
    auto* labelWidget = new QLabel(shownServerText(caption), box);
    labelWidget->setObjectName(QStringLiteral("memberFieldLabel"));
    labelWidget->setTextFormat(Qt::PlainText);
    QFont font = labelWidget->font();
    font.setPixelSize(11);
    labelWidget->setFont(font);
    labelWidget->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(labelWidget);
  }

  const QString kind = field.field.fieldTypeName.toLower();
  QFont valueFont = box->font();
  valueFont.setPixelSize(14);
  if (kind == QLatin1String("combo")) {
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("memberFieldCombo"));
    combo->setFont(valueFont);
    combo->setIconSize(QSize(14, 14));
    combo->setFrame(false);
    const auto table = txtMap.find(field.field.fieldSys);
    int selected = -1;
    if (table != txtMap.end()) {
      for (const TxtModel& txt : table->second) {
        const QString entryValue = QString::number(txt.id);
        combo->addItem(shownServerText(txt.txtName), entryValue);
        if (!value.isEmpty() && entryValue == value) selected = combo->count() - 1;
      }
    }
    combo->setCurrentIndex(selected);
    combo->setEnabled(false);
    column->addWidget(combo);
  } else {
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("memberFieldValue"));
    edit->setFont(valueFont);
    edit->setFrame(false);
    edit->setReadOnly(true);
    edit->setText(shownServerText(kind == QLatin1String("date") ? formatDate(value, languageOf(l10n)) : value));
    edit->setCursorPosition(0);
    // A value is reached by Tab (to read or copy it) and its box shows the focus; an empty field
    // holds nothing to reach.
    if (edit->text().isEmpty())
      edit->setFocusPolicy(Qt::NoFocus);
    else
      FocusRing::attach(edit, box);
    column->addWidget(edit);
  }
  return outer;
}

}  // namespace velmora
