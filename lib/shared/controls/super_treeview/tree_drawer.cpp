/*
 * A stacked page that shows one of a busy indicator, a message, a load-failure panel with retry,
 * or a SuperTreeView. When a drawer hides or is destroyed while its tree holds the keyboard focus,
 * it records its window in one shared slot. The next drawer in that window to show, or to switch
 * to its tree, puts the focus into its own tree. That takeover is deferred by a zero timer.
 */
#include "shared/controls/super_treeview/tree_drawer.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "shared/controls/super_treeview/super_treeview.h"

namespace velmora {

namespace {

// The window in which the keyboard of a drawer's tree that went waits for the next drawer.
QPointer<QWidget>& keyboardLeftInTree() {
  // One slot for every drawer. As a QPointer, it reads null once that window is destroyed.
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

TreeDrawer::TreeDrawer(const QString& treeName, const QString& messageName, QWidget* parent)
    : QWidget(parent) {
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  message_ = makeMessagePage(this, messageName);
  stack_->addWidget(message_);
  failure_ = new LoadFailurePanel(this);
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this] {
    // retry_ is set by showFailure, so a retry request before any failure was shown does nothing.
    if (retry_) retry_();
  });
  stack_->addWidget(failure_);
  tree_ = new SuperTreeView(this);
  tree_->setObjectName(treeName);
  tree_->setDragAndDropEnabled(false);
  tree_->setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
  stack_->addWidget(tree_);
}

TreeDrawer::~TreeDrawer() {
  noteKeyboard();
}

void TreeDrawer::noteKeyboard() {
  QWidget* focus = QApplication::focusWidget();
  // Records only when the focus is on the tree or a widget inside it.
  if (tree_ && focus && (focus == tree_ || tree_->isAncestorOf(focus))) keyboardLeftInTree() = window();
}

void TreeDrawer::hideEvent(QHideEvent* event) {
  noteKeyboard();
  QWidget::hideEvent(event);
}

void TreeDrawer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later: the page this drawer replaces may go after it came.
  QTimer::singleShot(0, this, [self = QPointer<TreeDrawer>(this)] {
    if (self) self->takeOverKeyboard();
  });
}

void TreeDrawer::takeOverKeyboard() {
  QWidget* top = window();
  // A recorded window is used up once: the slot is cleared here. It is left in place when the
  // window differs or the tree is hidden, such as while the busy page shows.
  if (!keyboardLeftInTree() || keyboardLeftInTree() != top || !tree_->isVisible()) return;
  keyboardLeftInTree() = nullptr;
  QWidget* focus = top ? top->focusWidget() : nullptr;
  // The focus moves only when no visible widget holds it or it sits on a container of this drawer.
  // Focus elsewhere stays.
  if (!focus || !focus->isVisible() || focus->isAncestorOf(this)) tree_->setFocus(Qt::OtherFocusReason);
}

void TreeDrawer::showBusy() {
  stack_->setCurrentWidget(busy_);
}

void TreeDrawer::showMessage(const QString& text) {
  message_->setText(text);
  stack_->setCurrentWidget(message_);
}

void TreeDrawer::showFailure(const QString& message, const QString& retryLabel, std::function<void()> retry,
                             bool retryEnabled) {
  failure_->setTexts(message, retryLabel, retryEnabled);
  retry_ = std::move(retry);
  stack_->setCurrentWidget(failure_);
}

void TreeDrawer::showTree() {
  stack_->setCurrentWidget(tree_);
  // Covers a visible drawer going from busy to tree: the attempt from showEvent returned early
  // because the tree was hidden.
  if (keyboardLeftInTree() && isVisible())
    QTimer::singleShot(0, this, [self = QPointer<TreeDrawer>(this)] {
      if (self) self->takeOverKeyboard();
    });
}

}  // namespace velmora
