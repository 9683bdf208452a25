#pragma once

#include <optional>
#include <utility>

#include "core/results/generic_result_view_state.h"
#include "core/results/result_view_key.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The asynchronous notifier behind a module's result list, one per ResultViewKey. A module
// derives from it, loads the node's content in `buildForKey` and declares its provider family:
//
//   class MembersResultViewNotifier : public BaseResultViewNotifier<ResultPersonModel> { ... };
//   inline const platform::AsyncNotifierProviderFamily<MembersResultViewNotifier, ResultViewKey>
//       membersResultViewProvider({.name = "membersResultViewProvider"});
//
// Families are disposed when nothing watches them any more, unless the module keeps them.
template <class T>
class BaseResultViewNotifier : public platform::AsyncNotifier<GenericResultViewState<T>> {
 public:
  using State = GenericResultViewState<T>;

  explicit BaseResultViewNotifier(ResultViewKey key) : key_(std::move(key)) {}

  QCoro::Task<State> build() final { return buildForKey(key_); }

  const ResultViewKey& key() const { return key_; }

  // Selects `item` (none clears the selection). Before the first value (first load running or
  // failed) nothing happens; with a value, also a kept one while reloading or after a failed
  // reload, the state becomes that value with the new selection.
  void setSelectedItem(std::optional<T> item) {
    if (!this->mounted()) return;
    const State* current = this->state().valueOrNull();
    if (!current) return;
    this->setState(platform::AsyncValue<State>::data(current->copyWith(
        {.hasLoadedOnce = true, .selectedItem = std::optional<std::optional<T>>(std::move(item))})));
  }

 protected:
  // Loads the list for the key. The key is the notifier's own, so it outlives the build.
  virtual QCoro::Task<State> buildForKey(const ResultViewKey& key) = 0;

 private:
  ResultViewKey key_;
};

}  // namespace velmora
