/*
 * Builds a module page. A non-desktop layout holds only the main view. A desktop layout holds a
 * scroll area with one row: the drawer column with its splitter, then a column with the main
 * command bar over the result, main and debug panels. The drawer's width and collapsed state come
 * from the shared drawer state; changes to it resize the column, animated where possible, and
 * drags go through ShellLayoutRules back into that state. The result and debug widths live in
 * members and are clamped again against the width of the rest column on every resize and debug
 * toggle.
 */
#include "shared/layout/base_feature_shell_layout.h"

#include "shared/theme/app_theme.h"
#include "shared/controls/perfect_splitter.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace velmora {

namespace {

// The strip has a fixed height, so the bar is centred in it vertically and cannot grow the row.
QWidget* commandBarStrip(QWidget* bar, QWidget* parent) {
  auto* strip = new QWidget(parent);
  strip->setFixedHeight(static_cast<int>(ShellLayoutRules::kCommandBarStrip));
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  // The bar spans the strip (its items sit on the left): its width is what it may lay its captions
  // out in, not what its collapsed items would need.
  layout->addWidget(bar, 1, Qt::AlignVCenter);
  return strip;
}

// The frame around a module's panels, and the panels on it.
QColor frameColor() {
  // Fixed colours for dark and light themes, read at paint time, so a repaint after a theme switch
  // picks up the new one.
  return currentTheme().isDark() ? QColor(0x3B3B3B) : QColor(0xF3F3F3);
}
QColor panelColor() {
  return currentTheme().isDark() ? QColor(0x242424) : QColor(0xFFFFFF);
}

// A panel paints its rounded card in the colour of the theme in force, so a theme switch only
// repaints it.
class ShellPanel final : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  // Replaces QFrame's painting: only the rounded card with a 12 pixel radius is drawn, and no
  // frame line.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, panelColor());
  }
};

// What the frame's scroll area holds paints the frame's colour itself, whatever a style gives the
// scroll area's viewport.
class ShellFrameContent final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), frameColor());
  }
};

// A null content leaves the layout empty, so a widget can be added later (as the debug console
// is).
QFrame* panel(QWidget* content, QWidget* parent, const char* name) {
  auto* frame = new ShellPanel(parent);
  frame->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content) layout->addWidget(content);
  return frame;
}

}  // namespace

BaseFeatureShellLayout::BaseFeatureShellLayout(const Parts& parts, FeatureShellDrawerState* drawerState,
                                               QWidget* parent, bool desktopLayout)
    : QWidget(parent), parts_(parts), drawerState_(drawerState), desktop_(desktopLayout) {
  // No drawer column, splitters or debug panel are built here, so syncDrawer() and
  // setDebugConsole() do nothing for this layout.
  if (!desktop_) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (parts_.mainView) layout->addWidget(parts_.mainView);
    return;
  }
  buildDesktop();
  if (drawerState_)
    connect(drawerState_, &FeatureShellDrawerState::changed, this, [this] { syncDrawer(true); });
  // The first sync fixes the drawer width at once, without animation.
  syncDrawer(false);
}

void BaseFeatureShellLayout::buildDesktop() {
  // A window lower than the panels need (the main view keeps its minimum height) scrolls the
  // module's frame, instead of pushing its lower edge under the status bar.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("shellFrameScroll"));
  // No Tab stop of its own: the controls inside are, and the area scrolls to the one that has
  // the focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width and only scrolls vertically.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport does not fill its background, so the colour comes from ShellFrameContent.
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new ShellFrameContent(scroll);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  // Without a drawer or drawer bar, the drawer column, its splitter and the animation stay null;
  // syncDrawer() checks the column before using the other two.
  if (parts_.drawer || parts_.drawerCommandBar) {
    drawerColumn_ = new QWidget(this);
    auto* column = new QVBoxLayout(drawerColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (parts_.drawerCommandBar) column->addWidget(commandBarStrip(parts_.drawerCommandBar, drawerColumn_));
    if (parts_.drawer) column->addWidget(parts_.drawer, 1);
    row->addWidget(drawerColumn_);
    // The splitter reads the drawer's width from the state (0 without a state) and reports each
    // drag to onDrawerEdgeDragged().
    drawerSplitter_ = new PerfectSplitter(
        Qt::Vertical, [this] { return drawerState_ ? drawerState_->drawerWidth() : 0.0; },
        [this](double w) { onDrawerEdgeDragged(w); }, this);
    row->addWidget(drawerSplitter_);
    drawerAnimation_ = new QVariantAnimation(this);
    drawerAnimation_->setDuration(ShellLayoutRules::kDrawerAnimationMs);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // An ease-out curve: fast at the start, slowing towards the end width.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    drawerAnimation_->setEasingCurve(easeOut);
    connect(drawerAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { drawerColumn_->setFixedWidth(qRound(v.toDouble())); });
  }

  rest_ = new QWidget(this);
  auto* restColumn = new QVBoxLayout(rest_);
  restColumn->setContentsMargins(0, 0, 0, 0);
  restColumn->setSpacing(0);
  if (parts_.mainCommandBar) restColumn->addWidget(commandBarStrip(parts_.mainCommandBar, rest_));
  auto* views = new QHBoxLayout;
  views->setContentsMargins(0, 0, 0, 0);
  views->setSpacing(0);
  if (parts_.resultView) {
    resultPanel_ = panel(parts_.resultView, rest_, "shellResultPanel");
    auto* holder = new QVBoxLayout;
    // Margins of 8 to the left and top only; the main panel's holder adds 8 on the right as well.
    holder->setContentsMargins(8, 8, 0, 0);
    holder->addWidget(resultPanel_);
    views->addLayout(holder);
    resultSplitter_ = new PerfectSplitter(
        Qt::Vertical, [this] { return resultViewWidth_; }, [this](double w) { onResultEdgeDragged(w); },
        rest_);
    views->addWidget(resultSplitter_);
  }
  mainPanel_ = panel(parts_.mainView, rest_, "shellMainPanel");
  // This minimum height is what makes the frame scroll in a low window.
  mainPanel_->setMinimumHeight(static_cast<int>(ShellLayoutRules::kMainViewMinHeight));
  auto* mainHolder = new QVBoxLayout;
  mainHolder->setContentsMargins(8, 8, 8, 0);
  mainHolder->addWidget(mainPanel_);
  views->addLayout(mainHolder, 1);
  // Empty and hidden until setDebugConsole() and setDebugConsoleVisible() are called.
  debugPanel_ = panel(nullptr, rest_, "shellDebugPanel");
  debugPanel_->hide();
  views->addWidget(debugPanel_);
  restColumn->addLayout(views, 1);
  row->addWidget(rest_, 1);
  scroll->setWidget(content);
  outer->addWidget(scroll);
}

void BaseFeatureShellLayout::setDebugConsole(QWidget* console) {
  if (!debugPanel_) return;
  // addWidget() reparents the console into the panel.
  debugPanel_->layout()->addWidget(console);
}

void BaseFeatureShellLayout::setDebugConsoleVisible(bool visible) {
  // Remembered even without a panel; the panel is shown only on a desktop layout.
  debugVisible_ = visible;
  if (!debugPanel_) return;
  debugPanel_->setVisible(visible && desktop_);
  applyWidths();
}

void BaseFeatureShellLayout::onDrawerEdgeDragged(double proposedWidth) {
  if (!drawerState_) return;
  // The rules decide between collapsing and a width; the over-drag is kept so it can be read
  // through drawerOverDrag().
  const auto outcome = ShellLayoutRules::resolveDrawerResize(proposedWidth);
  drawerOverDrag_ = outcome.overDrag;
  if (outcome.action == ShellLayoutRules::DrawerResize::Action::collapse) {
    drawerState_->collapseDrawer();
    return;
  }
  // Expanding before setting the width means a drag out of the collapsed state shows the drawer at
  // the new width. Each call may emit changed() and so run syncDrawer().
  if (drawerState_->isCollapsed()) drawerState_->expandDrawer();
  drawerState_->setDrawerWidth(outcome.width);
}

void BaseFeatureShellLayout::onResultEdgeDragged(double proposedWidth) {
  // The result width is clamped against the rest column's current width and applied at once.
  resultViewWidth_ = ShellLayoutRules::resultViewWidth(proposedWidth, restWidth());
  applyWidths();
}

double BaseFeatureShellLayout::restWidth() const {
  // Before the rest column exists, and on a non-desktop layout, the page's own width is used.
  return rest_ ? rest_->width() : width();
}

void BaseFeatureShellLayout::syncDrawer(bool animate) {
  if (!drawerColumn_ || !drawerState_) return;
  const bool collapsed = drawerState_->isCollapsed();
  // A collapse hides the column and its splitter at once; only widths are animated.
  drawerColumn_->setVisible(!collapsed);
  drawerSplitter_->setVisible(!collapsed);
  const double target = ShellLayoutRules::shownDrawerWidth(drawerState_->drawerWidth());
  const bool dragging = drawerSplitter_->isDragging();
  // Animates only when asked to, not while the edge is being dragged (the column then follows the
  // pointer directly), not when collapsed, and only if the width differs. Example: a column 280
  // wide with a target of 320 runs from 280 to 320.
  if (animate && !dragging && !collapsed && drawerColumn_->width() != qRound(target)) {
    drawerAnimation_->stop();
    drawerAnimation_->setStartValue(static_cast<double>(drawerColumn_->width()));
    drawerAnimation_->setEndValue(target);
    drawerAnimation_->start();
  } else {
    // Stopping first keeps a running animation from overwriting the fixed width afterwards.
    drawerAnimation_->stop();
    drawerColumn_->setFixedWidth(qRound(target));
  }
}

void BaseFeatureShellLayout::applyWidths() {
  const double available = restWidth();
  if (resultPanel_) {
    // The stored width is itself clamped again, so a narrower window shrinks it for good.
    resultViewWidth_ = ShellLayoutRules::resultViewWidth(resultViewWidth_, available);
    resultPanel_->setFixedWidth(qRound(resultViewWidth_));
  }
  // The debug width is clamped only while the console is visible; a hidden console keeps its last
  // value.
  if (debugPanel_ && debugVisible_) {
    debugConsoleWidth_ = ShellLayoutRules::debugConsoleWidth(debugConsoleWidth_, available);
    debugPanel_->setFixedWidth(qRound(debugConsoleWidth_));
  }
}

void BaseFeatureShellLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidths();
}

void BaseFeatureShellLayout::paintEvent(QPaintEvent*) {
  // A non-desktop layout paints no background of its own.
  if (!desktop_) return;
  QPainter painter(this);
  painter.fillRect(rect(), frameColor());
}

}  // namespace velmora
