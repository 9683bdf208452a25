#pragma once

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "platform/state/consumer_binding.h"
#include "shared/controls/super_treeview/tree_drawer.h"

class QVBoxLayout;

namespace velmora {

class SuperTreeView;
class SuperTreeviewController;

// The events drawer: the active tenant's locations as a tree (tenant, buildings, rooms). Choosing a
// node chooses what the calendar shows; in overlay mode the tree shows check boxes, and while an
// overlay is saved it takes no input. The ticks that overlay mode leaves the calendar filtered by
// stay on show until a chosen node takes their place.
class EventsDrawer : public TreeDrawer {
  Q_OBJECT
 public:
  explicit EventsDrawer(platform::ProviderContainer* container, QWidget* parent = nullptr);

 private:
  void refresh();

  platform::ProviderContainer* container_;
  std::shared_ptr<SuperTreeviewController> shownController_;
  int64_t shownTenant_ = 0;
  platform::ConsumerBinding binding_;
};

// The command bar over the drawer: the overlay chooser, the overlay-mode switch, and adding,
// renaming and deleting an overlay.
class EventsDrawerCommandBar : public QWidget {
  Q_OBJECT
 public:
  explicit EventsDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);

 private:
  void refresh();
  QCoro::Task<void> askToAdd(int64_t tenantId);
  QCoro::Task<void> askToEdit(int64_t tenantId);
  QCoro::Task<void> askToDelete(int64_t tenantId);

  platform::ProviderContainer* container_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  int64_t shownTenant_ = 0;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
