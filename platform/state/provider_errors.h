#pragma once

#include <stdexcept>
#include <string>

namespace velmora::platform {

// A provider (directly or through others) depends on itself. A programming error: the build
// that closes the cycle fails with it, and it is logged as critical.
class ProviderCycleError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A `Ref`, notifier or subscription was used after its provider was disposed or rebuilt, or a
// value was awaited from a provider that went away.
class ProviderDisposedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The provider has no implementation in this container (an override is expected).
class ProviderNotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace velmora::platform
