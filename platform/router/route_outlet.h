#pragma once

#include <QStackedWidget>

namespace velmora::platform {

// Where a shell shows its current child page. The router fills it; the shell places it in its
// layout. Pages below the current one stay alive in it, hidden.
class RouteOutlet : public QStackedWidget {
 public:
  using QStackedWidget::QStackedWidget;
};

}  // namespace velmora::platform
