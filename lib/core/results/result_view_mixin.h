#pragma once

namespace velmora {

// Marks a result list that follows the shared result-view conventions (the documents list
// carries it). It adds no state and no operations.
class AsyncResultViewMixin {
 protected:
  AsyncResultViewMixin() = default;
  ~AsyncResultViewMixin() = default;
};

}  // namespace velmora
