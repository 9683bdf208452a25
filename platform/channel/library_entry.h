#pragma once

class QWidget;

namespace velmora::platform {

class MethodMessenger;

// What a host hands to the application library it loads: its window (a QMainWindow whose
// central widget the library fills) and the messenger its method-channel handlers live on.
// The layout only ever grows; `abiVersion` tells the library what it may read.
struct HostContext {
  int abiVersion = 1;
  QWidget* window = nullptr;
  MethodMessenger* messenger = nullptr;
};

// The one exported entry function of an application library. Returns 0 when the library
// started, anything else when it could not.
using AppEntryFunction = int (*)(const HostContext* context);
inline constexpr int kHostAbiVersion = 1;
inline constexpr const char* kAppEntrySymbol = "app_library_entry_v1";

}  // namespace velmora::platform
