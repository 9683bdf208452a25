#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"

#include <QHBoxLayout>

namespace velmora {

ContentCommandBarTemplate::ContentCommandBarTemplate(QWidget* bar, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The bar gets the template's whole width to lay its captions out in; its items sit on the left.
  if (bar) row->addWidget(bar, 1, Qt::AlignVCenter);
}

}  // namespace velmora
