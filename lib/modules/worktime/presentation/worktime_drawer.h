#pragma once

#include <memory>

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

class SuperTreeView;
class SuperTreeviewController;

// The drawer of the work-time module: the four navigation nodes of the active tenant. Choosing a
// node remembers its kind and shows its tab.
class WorkTimeDrawer : public QWidget {
  Q_OBJECT
 public:
  explicit WorkTimeDrawer(platform::ProviderContainer* container, QWidget* parent = nullptr);
  SuperTreeView* treeView() const { return tree_; }

 private:
  void refresh();

  platform::ProviderContainer* container_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  SuperTreeView* tree_ = nullptr;
  std::shared_ptr<SuperTreeviewController> shownController_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
