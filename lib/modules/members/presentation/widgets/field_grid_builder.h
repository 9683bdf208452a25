#pragma once

#include <vector>

#include <QScrollArea>

#include "modules/members/domain/field_grid_layout.h"
#include "modules/members/helpers/person_field_generator.h"
#include "modules/members/presentation/widgets/field_builder.h"

class QGridLayout;

namespace velmora {

// The desktop field grid: the fields placed at their configured row and column with their spans,
// separators as section titles across the row. The columns share the area's width; an area too
// narrow for them gets fewer columns (FieldGridLayout::compute), so the grid fits across and
// scrolls only down.
class FieldGridBuilder : public QScrollArea {
  Q_OBJECT
 public:
  FieldGridBuilder(std::vector<ResolvedViewFieldModel> fields, const FieldValueMap& values,
                   const MemberTxtMap& txtMap, const AppLocalizations& l10n, int minColumnWidth,
                   QWidget* parent = nullptr);

  const FieldGridLayout& gridLayout() const { return layout_; }

  // A separator's section title.
  static QWidget* sectionTitle(const QString& title, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  // Puts the field widgets into a fresh grid at the cells of the current layout.
  void place();

  std::vector<FieldGridPlacement> placements_;
  int minColumnWidth_;
  FieldGridLayout layout_;
  QWidget* grid_ = nullptr;
  QGridLayout* gridLayout_ = nullptr;
  std::vector<QWidget*> widgets_;
  std::vector<FieldGridCell> placedCells_;
};

}  // namespace velmora
