#pragma once

#include "shared/layout/feature_shell_drawer_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;
#include <QFrame>

namespace velmora {

class PerfectSplitter;

// The frame of every module page: on the left the resizable, collapsible drawer with its command
// bar, then the result view, the main view with the main command bar above, and the debug console
// on the right when it is switched on. On a non-desktop layout only the main view is shown.
class BaseFeatureShellLayout : public QWidget {
  Q_OBJECT
 public:
  struct Parts {
    QString moduleKey;
    QWidget* mainView = nullptr;
    QWidget* drawer = nullptr;
    QWidget* resultView = nullptr;
    QWidget* drawerCommandBar = nullptr;
    QWidget* mainCommandBar = nullptr;
  };

  BaseFeatureShellLayout(const Parts& parts, FeatureShellDrawerState* drawerState, QWidget* parent = nullptr,
                         bool desktopLayout = true);

  void setDebugConsole(QWidget* console);
  void setDebugConsoleVisible(bool visible);

  // Called with the width the drawer edge is dragged to (measured from the start of the drag).
  void onDrawerEdgeDragged(double proposedWidth);
  void onResultEdgeDragged(double proposedWidth);

  double resultViewWidth() const { return resultViewWidth_; }
  double drawerOverDrag() const { return drawerOverDrag_; }
  QWidget* drawerColumn() const { return drawerColumn_; }
  QWidget* resultPanel() const { return resultPanel_; }
  QWidget* debugPanel() const { return debugPanel_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildDesktop();
  void syncDrawer(bool animate);
  void applyWidths();
  double restWidth() const;

  Parts parts_;
  QPointer<FeatureShellDrawerState> drawerState_;
  bool desktop_;
  double resultViewWidth_ = 320;
  double debugConsoleWidth_ = 200;
  double drawerOverDrag_ = 0;
  bool debugVisible_ = false;

  QWidget* drawerColumn_ = nullptr;
  PerfectSplitter* drawerSplitter_ = nullptr;
  QWidget* rest_ = nullptr;
  QFrame* resultPanel_ = nullptr;
  PerfectSplitter* resultSplitter_ = nullptr;
  QFrame* mainPanel_ = nullptr;
  QFrame* debugPanel_ = nullptr;
  QVariantAnimation* drawerAnimation_ = nullptr;
};

}  // namespace velmora
