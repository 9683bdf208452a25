#pragma once

#include <QWidget>

#include "platform/router/route.h"

class QLabel;
class QToolButton;

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// What a location no route knows shows: the router's reason and a way back. Inside the main
// shell it shows between the title bar and the status bar; the back button, Escape, Alt+Left and
// Backspace return to the page it was asked from (or to the start of the tab when there is none).
class RouteNotFoundPage : public QWidget {
  Q_OBJECT
 public:
  RouteNotFoundPage(const platform::RouteState& state, platform::ProviderContainer* container,
                    QWidget* parent = nullptr);

  QToolButton* backButton() const { return back_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* detailLabel() const { return detail_; }

  void goBack();

 private:
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
};

}  // namespace velmora
