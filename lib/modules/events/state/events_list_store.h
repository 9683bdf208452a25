#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/state/notifier.h"

namespace velmora {

// A tenant's list of one kind of record (buildings, rooms, overlays, appointments), replaced as a
// whole on every change so that watchers rebuild. Records are matched by `id`.
//
// While the first load runs (beginLoad .. finishLoad) every change is applied at once and also
// remembered; finishLoad sets the loaded list and applies the remembered changes on top of it, so
// a pushed change that arrives during the load is not lost.
template <class Model>
class EventsListStore : public platform::Notifier<std::vector<Model>> {
 public:
  explicit EventsListStore(int64_t tenantId) : tenantId_(tenantId) {}
  std::vector<Model> build() override { return {}; }

  int64_t tenantId() const { return tenantId_; }

  void add(Model model) {
    change([model = std::move(model)](std::vector<Model>& list) { list.push_back(model); });
  }
  // Replaces every entry with the model's id.
  void update(Model model) {
    change([model = std::move(model)](std::vector<Model>& list) {
      for (Model& entry : list)
        if (entry.id == model.id) entry = model;
    });
  }
  // Removes every entry with the id; an id that is not there changes nothing.
  void remove(int64_t id) {
    if (!existsById(id) && !loading_) return;
    change([id](std::vector<Model>& list) {
      list.erase(std::remove_if(list.begin(), list.end(), [id](const Model& m) { return m.id == id; }), list.end());
    });
  }
  bool existsById(int64_t id) const { return contains(this->state(), id); }
  void upsert(Model model) {
    change([model = std::move(model)](std::vector<Model>& list) {
      if (!contains(list, model.id)) {
        list.push_back(model);
        return;
      }
      for (Model& entry : list)
        if (entry.id == model.id) entry = model;
    });
  }

  // The first load of the list.
  void beginLoad() {
    loading_ = true;
    pending_.clear();
  }
  void finishLoad(std::vector<Model> loaded) {
    for (const auto& apply : pending_) apply(loaded);
    pending_.clear();
    loading_ = false;
    loaded_ = true;
    this->setState(std::move(loaded));
  }
  // The load failed: the list keeps what was pushed meanwhile.
  void abandonLoad() {
    pending_.clear();
    loading_ = false;
  }
  bool isLoading() const { return loading_; }
  // Whether a load has filled the list.
  bool isLoaded() const { return loaded_; }

 protected:
  using Change = std::function<void(std::vector<Model>&)>;

  void change(Change apply) {
    std::vector<Model> next = this->state();
    apply(next);
    if (loading_) pending_.push_back(std::move(apply));
    this->setState(std::move(next));
  }

 private:
  static bool contains(const std::vector<Model>& list, int64_t id) {
    return std::any_of(list.begin(), list.end(), [id](const Model& m) { return m.id == id; });
  }

  int64_t tenantId_;
  bool loading_ = false;
  bool loaded_ = false;
  std::vector<Change> pending_;
};

}  // namespace velmora
