#include "shared/controls/super_treeview/tree_drawer.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/widgets/circular_progress_indicator.h"
#include "shared/controls/super_treeview/super_treeview.h"

namespace velmora {

TreeDrawer::TreeDrawer(const QString& treeName, const QString& messageName, QWidget* parent)
    : QWidget(parent) {
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  message_ = makeMessagePage(this, messageName);
  stack_->addWidget(message_);
  tree_ = new SuperTreeView(this);
  tree_->setObjectName(treeName);
  tree_->setDragAndDropEnabled(false);
  tree_->setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
  stack_->addWidget(tree_);
}

void TreeDrawer::showBusy() {
  stack_->setCurrentWidget(busy_);
}

void TreeDrawer::showMessage(const QString& text) {
  message_->setText(text);
  stack_->setCurrentWidget(message_);
}

void TreeDrawer::showTree() {
  stack_->setCurrentWidget(tree_);
}

}  // namespace velmora
