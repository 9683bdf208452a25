#pragma once

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "platform/state/consumer_binding.h"
#include "shared/controls/super_treeview/tree_drawer.h"


namespace velmora {

class SuperTreeView;
class SuperTreeviewController;
class SuperCommandBarController;

// The drawer of the members module: the group tree of the active tenant. A selection tells the
// member list which groups to show.
class MembersDrawer : public TreeDrawer {
  Q_OBJECT
 public:
  explicit MembersDrawer(platform::ProviderContainer* container, QWidget* parent = nullptr);

 private:
  void refresh();
  // The groups could not be loaded: the failure and a button that loads them again.
  void showLoadFailure(int64_t tenantId);

  platform::ProviderContainer* container_;
  std::shared_ptr<SuperTreeviewController> shownController_;
  platform::ConsumerBinding binding_;
};

// The command bars of the module: "Neue Gruppe" over the drawer and "Neue Person" over the page;
// neither does anything yet.
enum class MembersMainCommandKey { addPerson };
QWidget* createMembersDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);
QWidget* createMembersMainCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);

}  // namespace velmora
