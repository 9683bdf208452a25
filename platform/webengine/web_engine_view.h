#pragma once

namespace velmora::platform {

// Installs the QtWebEngine view as the embedded web view, unless the windowing platform cannot
// show it (offscreen or minimal, as in tests and headless runs). Call once, after the application
// object exists.
void installWebEngineView();

}  // namespace velmora::platform
