/*
 * Holds one tenant's key sets and distributions for the key drawer, together with the selection,
 * the draft flag and the view mode. build fetches both lists. The selection setters and the
 * post-server step of each change all go through apply, which copies the current value, edits the
 * copy and publishes it. Server-backed changes keep the notifier alive across the await, then
 * patch the lists. Distribution changes record the user's choice before the call and move the
 * selection to the server's answer only if that choice is unchanged afterwards.
 */
#include "modules/key_management/state/key_management_drawer_notifier.h"

#include <algorithm>
#include <optional>

#include "core/utils/app_time.h"
#include "modules/key_management/data/key_management_repository.h"

namespace velmora {

namespace {

int64_t nowMs() {
  return AppTime::now().millisecondsSinceEpoch();
}

// The list with `changed` in place of the distribution of the same id.
void replaceDistribution(KeyManagementDrawerState& state, const KeyDistribution& changed) {
  // Every entry with the same id is replaced. If none matches, the list is left unchanged and the
  // answer is not added.
  state.distributions.edit([&](std::vector<KeyDistribution>& list) {
    for (KeyDistribution& d : list)
      if (d.schluesselausgabeId == changed.schluesselausgabeId) d = changed;
  });
}

// What the user has chosen: the distribution shown (or the draft of a new one). An answer that
// comes after the user chose something else leaves that choice alone.
struct Choice {
  std::optional<int64_t> distribution;
  int64_t key = 0;  // a draft's id is only its start time: its key tells two drafts apart
  bool draft = false;
  // Defaulted equality compares id, key and draft flag together, so two drafts started in the same
  // millisecond for different key sets still differ.
  bool operator==(const Choice&) const = default;
};

Choice choiceIn(const KeyManagementDrawerState* state) {
  // With no state or no selected distribution the empty Choice is returned. Two such moments
  // compare equal, so an answer that arrives while nothing was selected before or after still
  // becomes the selection.
  if (!state || !state->selectedDistribution) return {};
  return {state->selectedDistribution->schluesselausgabeId, state->selectedDistribution->schluesselId,
          state->isDraftNewDistribution};
}

}  // namespace

QCoro::Task<KeyManagementDrawerState> KeyManagementDrawerNotifier::build() {
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  // Both lists are asked for at once; the state waits for both.
  auto keysTask = repository->fetchKeys(tenantId_);
  auto distributionsTask = repository->fetchDistributionsByTenant(tenantId_);
  KeyManagementDrawerState state;
  // If either await throws, build throws too and no partly filled state is produced.
  state.keys = co_await std::move(keysTask);
  state.distributions = co_await std::move(distributionsTask);
  co_return state;
}

template <typename Change>
void KeyManagementDrawerNotifier::apply(Change change) {
  if (!mounted()) return;
  const KeyManagementDrawerState* current = state().valueOrNull();
  // Loading and error states are skipped even when they still carry a value, so a change arriving
  // then is dropped.
  if (!current || state().kind() != platform::AsyncValue<KeyManagementDrawerState>::Kind::data) return;
  KeyManagementDrawerState next = *current;
  change(next);
  setState(platform::AsyncValue<KeyManagementDrawerState>::data(std::move(next)));
}

void KeyManagementDrawerNotifier::selectKey(const std::optional<KeyModel>& key) {
  apply([&](KeyManagementDrawerState& s) {
    s.selectedKey = key;
    // A new key-set choice clears the shown distribution and ends any draft.
    s.selectedDistribution.reset();
    s.isDraftNewDistribution = false;
  });
}

void KeyManagementDrawerNotifier::selectDistribution(const KeyDistribution& distribution) {
  apply([&](KeyManagementDrawerState& s) {
    s.selectedDistribution = distribution;
    s.isDraftNewDistribution = false;
  });
}

void KeyManagementDrawerNotifier::startNewDistributionDraft(const KeyDistribution& draft) {
  apply([&](KeyManagementDrawerState& s) {
    s.selectedDistribution = draft;
    s.isDraftNewDistribution = true;
  });
}

void KeyManagementDrawerNotifier::setActiveDataViewMode(ActiveDataViewMode mode) {
  apply([&](KeyManagementDrawerState& s) {
    s.activeDataViewMode = mode;
    s.selectedDistribution.reset();
  });
}

QCoro::Task<KeyModel> KeyManagementDrawerNotifier::addKey(KeyModel key) {
  // keepSelf holds the notifier across the await. apply later checks mounted(), so an answer
  // arriving after disposal is discarded.
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const KeyModel created = co_await repository->addKey(std::move(key), tenantId_);
  // The server's record, not the argument, is appended, so the list holds the id the server
  // assigned.
  apply([&](KeyManagementDrawerState& s) { s.keys.edit([&](std::vector<KeyModel>& keys) { keys.push_back(created); }); });
  co_return created;
}

QCoro::Task<void> KeyManagementDrawerNotifier::updateKey(KeyModel key) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const KeyModel updated = co_await repository->updateKey(std::move(key), tenantId_);
  apply([&](KeyManagementDrawerState& s) {
    s.keys.edit([&](std::vector<KeyModel>& keys) {
      for (KeyModel& k : keys)
        if (k.schluesselId == updated.schluesselId) k = updated;
    });
  });
}

QCoro::Task<void> KeyManagementDrawerNotifier::toggleKeyActive(KeyModel key) {
  auto self = keepSelf();
  // Only deactivation (1 to 0) checks for open distributions, and it uses the list currently in
  // state. If the state has no value the check is skipped and the toggle goes ahead.
  if (key.schluesselActiv == 1) {
    const KeyManagementDrawerState* current = state().valueOrNull();
    if (current && openDistributionCountForKey(current->distributions, key) > 0) co_return;
  }
  // Any value other than 1 counts as inactive and becomes 1.
  KeyModel toggled = key.withActiv(key.schluesselActiv == 1 ? 0 : 1);
  co_await updateKey(std::move(toggled));
}

QCoro::Task<void> KeyManagementDrawerNotifier::removeKey(KeyModel key) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const int64_t id = key.schluesselId;
  co_await repository->removeKey(std::move(key), tenantId_);
  apply([&](KeyManagementDrawerState& s) {
    s.keys.edit([id](std::vector<KeyModel>& keys) {
      std::erase_if(keys, [id](const KeyModel& k) { return k.schluesselId == id; });
    });
    // The selection is cleared only when the removed key set was the selected one, and the shown
    // distribution goes with it.
    if (s.selectedKey && s.selectedKey->schluesselId == id) {
      s.selectedKey.reset();
      s.selectedDistribution.reset();
    }
  });
}

QCoro::Task<void> KeyManagementDrawerNotifier::addDistribution(KeyDistribution distribution) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  // The choice is captured before the await and compared after it, so a user who picked another
  // distribution or key set in the meantime keeps that pick.
  const Choice asked = choiceIn(state().valueOrNull());
  const KeyDistribution created = co_await repository->addDistribution(std::move(distribution), tenantId_);
  apply([&](KeyManagementDrawerState& s) {
    s.distributions.edit([&](std::vector<KeyDistribution>& list) { list.push_back(created); });
    if (choiceIn(&s) != asked) return;
    // For example, a draft still selected as {id = start ms, key 7, draft = true} is equal before
    // and after the call. The saved distribution, with its server id, then takes its place and the
    // draft flag ends.
    s.selectedDistribution = created;
    s.isDraftNewDistribution = false;
  });
}

QCoro::Task<void> KeyManagementDrawerNotifier::updateDistribution(KeyDistribution distribution) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  const Choice asked = choiceIn(state().valueOrNull());
  const KeyDistribution updated = co_await repository->updateDistribution(std::move(distribution), tenantId_);
  apply([&](KeyManagementDrawerState& s) {
    replaceDistribution(s, updated);
    if (choiceIn(&s) != asked) return;
    s.selectedDistribution = updated;
    s.isDraftNewDistribution = false;
  });
}

QCoro::Task<void> KeyManagementDrawerNotifier::returnDistribution(KeyDistribution distribution) {
  auto self = keepSelf();
  const std::shared_ptr<KeyManagementRepository> repository = ref().read(keyManagementRepositoryProvider);
  // The copy that is sent carries nowMs() through withZurueck. The server's answer, not this copy,
  // replaces the list entry.
  KeyDistribution returning = distribution.withZurueck(nowMs());
  const Choice asked = choiceIn(state().valueOrNull());
  const KeyDistribution returned = co_await repository->returnDistribution(std::move(returning), tenantId_);
  apply([&](KeyManagementDrawerState& s) {
    replaceDistribution(s, returned);
    // A card's return never takes the place of a new distribution's draft.
    if (s.isDraftNewDistribution || choiceIn(&s) != asked) return;
    // The draft flag needs no reset here, because the guard above has already returned whenever a
    // draft was shown.
    s.selectedDistribution = returned;
    s.activeDataViewMode = ActiveDataViewMode::allData;
  });
}

KeyDistribution KeyManagementDrawerNotifier::newDraftFor(const KeyModel& key) {
  KeyDistribution draft;
  const int64_t now = nowMs();
  // The draft's id and its issue time are the same millisecond value.
  draft.schluesselausgabeId = now;
  draft.pfarreiId = key.pfarreiId;
  draft.schluesselId = key.schluesselId;
  draft.schluesselausgabeAusgabe = now;
  return draft;
}

const platform::AsyncNotifierProviderFamily<KeyManagementDrawerNotifier, int64_t> keyManagementDrawerProvider(
    platform::ProviderOptions{.name = "keyManagementDrawerProvider", .keepAlive = true});

const platform::ProviderFamily<bool, int64_t> canCreateDistributionProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      const platform::AsyncValue<KeyManagementDrawerState> drawer =
          ref.watch(keyManagementDrawerProvider(tenantId));
      const KeyManagementDrawerState* state = drawer.valueOrNull();
      // False when the drawer has no value or no selected key set. Because the drawer is watched,
      // the result is recomputed whenever the drawer changes.
      return state != nullptr && state->selectedKey.has_value();
    },
    platform::ProviderOptions{.name = "canCreateDistributionProvider", .keepAlive = true});

}  // namespace velmora
