#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QWidget>

#include "core/results/presentation/inside_result_view.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/members/state/members_result_view_provider.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_subscription.h"

class QLabel;
class QStackedLayout;

namespace velmora {

// The member list of the group selected in the drawer, drawn by the shared result view. Selecting
// a person selects it in the list's state; on desktop devices the route follows that selection
// (the detail page opens, or the module's root when the selection is cleared), elsewhere the
// detail page is pushed. On desktop devices a list built with its page (the route came from
// elsewhere: a search hit, a submitted search, the dashboard) first takes the person of the route
// as its selection, so that the row highlighted is the person whose detail shows beside it.
class MembersResultView : public QWidget {
  Q_OBJECT
 public:
  using ListView = InsideResultView<ResultPersonModel>;

  explicit MembersResultView(platform::ProviderContainer* container, QWidget* parent = nullptr);

  // The list (shown once the persons are loaded).
  ListView* resultView() const { return list_; }
  // The centred text shown without a group or after a failed load.
  QLabel* messageLabel() const { return message_; }

 private:
  void refresh();
  void selectPerson(const ResultPersonModel& person);
  void attachSelectionListener(const ResultViewKey& key, bool followCurrent);
  void followSelection(const ResultViewKey& key, const std::optional<ResultPersonModel>& selected);
  // Makes the person of the route (none on the module's root) the list's selection without moving
  // the route; false while the list has no value yet.
  bool selectPersonOfRoute(const ResultViewKey& key);

  platform::ProviderContainer* container_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  std::function<void()> retry_;
  ListView* list_ = nullptr;
  std::optional<ResultViewKey> key_;
  platform::ProviderSubscription selectionSubscription_;
  std::optional<std::optional<int64_t>> lastSelection_;
  // The list's selection still has to take the person of the route (once it has a value).
  bool selectionFromRoutePending_ = false;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
