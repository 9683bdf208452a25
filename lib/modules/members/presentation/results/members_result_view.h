#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

#include "modules/members/state/members_result_view_provider.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_subscription.h"

namespace velmora {

class MembersListView;

// The member list of the group selected in the drawer. Selecting a person selects it in the
// list's state; on desktop devices the route follows that selection (the detail page opens, or
// the module's root when the selection is cleared), elsewhere the detail page is pushed.
class MembersResultView : public QWidget {
  Q_OBJECT
 public:
  explicit MembersResultView(platform::ProviderContainer* container, QWidget* parent = nullptr);

  MembersListView* listView() const { return view_; }

 private:
  void refresh();
  void attachSelectionListener(const MembersGroupKey& key, bool followCurrent);
  void followSelection(const MembersGroupKey& key, const std::optional<PersonSummaryModel>& selected);

  platform::ProviderContainer* container_;
  MembersListView* view_ = nullptr;
  std::optional<MembersGroupKey> key_;
  platform::ProviderSubscription selectionSubscription_;
  std::optional<std::optional<int64_t>> lastSelection_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
