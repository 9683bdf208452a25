/*
 * Builds the single scrolling column of fields, grouped by FieldSectionLayout::compute from each
 * field's row, separator flag and separator title. The indices a section returns are positions in
 * `fields`, which the inputs mirror one to one. A section without a title puts its fields straight
 * into the column. A titled section becomes a checkable header button above a body widget, and
 * toggling the button shows or hides the body and turns its arrow.
 */
#include "modules/members/presentation/widgets/field_section_builder.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/server_text.h"
#include "modules/members/domain/field_section_layout.h"

namespace velmora {

FieldSectionBuilder::FieldSectionBuilder(const std::vector<ResolvedViewFieldModel>& fields,
                                         const FieldValueMap& values, const MemberTxtMap& txtMap,
                                         const AppLocalizations& l10n, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("memberFieldSections"));
  setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so only vertical scrolling is needed for the single
  // column.
  setWidgetResizable(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Filled in the order of `fields`, so a section's field index picks the matching entry of
  // `fields`.
  std::vector<FieldSectionInput> inputs;
  inputs.reserve(fields.size());
  for (const ResolvedViewFieldModel& field : fields) {
    inputs.push_back({.row = field.viewField.row,
                      .isSeparator = field.isSeparator(),
                      .title = field.isSeparator() ? FieldBuilder::label(field.field, l10n) : QString()});
  }
  // Captures by reference and is called only while the constructor runs.
  const auto fieldWidget = [&](int index, QWidget* owner) {
    const ResolvedViewFieldModel& field = fields[static_cast<std::size_t>(index)];
    return FieldBuilder::build(field, values.value(field.field.id), txtMap, l10n, owner);
  };
  for (const FieldSection& section : FieldSectionLayout::compute(inputs)) {
    // Fields outside any titled section are added as they are, 2 above and 2 below each.
    if (!section.title) {
      for (const int index : section.fields) {
        QWidget* widget = fieldWidget(index, content);
        widget->setContentsMargins(0, 2, 0, 2);
        column->addWidget(widget);
      }
      continue;
    }
    auto* header = new QToolButton(content);
    header->setObjectName(QStringLiteral("memberFieldSectionHeader"));
    header->setText(shownServerText(*section.title));
    header->setCheckable(true);
    header->setChecked(section.initiallyExpanded);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The start arrow matches the start state; the toggled handler below keeps them in step
    // afterwards.
    header->setArrowType(section.initiallyExpanded ? Qt::DownArrow : Qt::RightArrow);
    header->setAutoRaise(true);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = header->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    header->setFont(font);
    auto* body = new QWidget(content);
    body->setObjectName(QStringLiteral("memberFieldSectionBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 4, 16, 4);
    bodyLayout->setSpacing(0);
    for (const int index : section.fields) bodyLayout->addWidget(fieldWidget(index, body));
    body->setVisible(section.initiallyExpanded);
    // The body is the context of the connection, so it ends once the body is destroyed.
    connect(header, &QToolButton::toggled, body, [header, body](bool expanded) {
      body->setVisible(expanded);
      header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    });
    column->addWidget(header);
    column->addWidget(body);
  }
  // The stretch keeps the sections at the top when they are shorter than the viewport.
  column->addStretch(1);
  setWidget(content);
}

}  // namespace velmora
