#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "core/shell/module_descriptor.h"
#include "platform/router/route.h"
#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

// The main view of the members module page: at the module's root a hint to pick a person while
// the selected group has persons; on the detail route the detail page; an empty placeholder while
// the group has nobody to show.
class MembersShell : public QWidget {
  Q_OBJECT
 public:
  MembersShell(QWidget* child, bool isRoot, platform::ProviderContainer* container, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }

 private:
  void refresh();

  QPointer<QWidget> child_;
  bool isRoot_;
  QStackedLayout* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* selectHint_ = nullptr;
  platform::ConsumerBinding binding_;
};

// The page of the detail route. From 900 pixels of window width on, the detail shows inside the
// module page (drawer, list, command bars); below, the detail alone fills the window. The page
// follows the window across the breakpoint.
class MembersDetailRoutePage : public QWidget {
  Q_OBJECT
 public:
  using DetailFactory = std::function<QWidget*()>;
  // `gated`: the module page shows the detail only while the selected group has persons (an
  // error page of the route is shown either way).
  MembersDetailRoutePage(DetailFactory detail, ModuleDescriptor::FrameFactory frame,
                         platform::ProviderContainer* container, bool gated = true, QWidget* parent = nullptr);

  // Whether the module page frames the detail now.
  bool showsModulePage() const { return wide_.value_or(false); }
  QWidget* content() const { return content_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();

  DetailFactory detail_;
  ModuleDescriptor::FrameFactory frame_;
  platform::ProviderContainer* container_;
  bool gated_;
  std::optional<bool> wide_;
  QPointer<QWidget> content_;
  QPointer<QWidget> watchedWindow_;
};

// Back from a person's detail to the member list: the list's selection is cleared and the route
// goes to "/members".
void leaveMemberDetail(QWidget* from, platform::ProviderContainer* container);

// The detail route's page for the route's arguments: the detail, the missing-tenant text or a
// "not found" page for ids that are not ids.
QWidget* buildMemberDetailPage(const platform::RouteState& state, platform::ProviderContainer* container);

// The module's routes: "/members" (the list) and "/members/:id" (the detail).
std::vector<platform::Route> memberRoutes(platform::ProviderContainer* container,
                                          const ModuleDescriptor::FrameFactory& frame);

}  // namespace velmora
