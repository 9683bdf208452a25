#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// A list its copies share and nobody changes in place: copying a state that holds a hundred
// thousand items costs what copying one with a single item costs, and two copies compare equal
// without looking at their items. A change builds a new list (`edit`); copies made before keep
// the old one.
template <class T>
class SharedList {
 public:
  SharedList() : items_(none()) {}
  SharedList(std::vector<T> items)  // NOLINT(google-explicit-constructor): a list is a list
      : items_(std::make_shared<const std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return *items_; }
  operator const std::vector<T>&() const { return *items_; }  // NOLINT(google-explicit-constructor)

  auto begin() const { return items_->begin(); }
  auto end() const { return items_->end(); }
  std::size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  const T& operator[](std::size_t i) const { return (*items_)[i]; }
  const T& at(std::size_t i) const { return items_->at(i); }
  const T& front() const { return items_->front(); }
  const T& back() const { return items_->back(); }

  // Replaces the list by a copy of it that `change` (given a std::vector<T>&) has changed.
  template <class Change>
  void edit(Change&& change) {
    std::vector<T> copy = *items_;
    std::forward<Change>(change)(copy);
    items_ = std::make_shared<const std::vector<T>>(std::move(copy));
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.items_ == b.items_ || *a.items_ == *b.items_;
  }

 private:
  static const std::shared_ptr<const std::vector<T>>& none() {
    static const auto empty = std::make_shared<const std::vector<T>>();
    return empty;
  }

  std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace velmora
