#pragma once

#include <QString>

namespace velmora::platform {
struct HostContext;
}

namespace velmora::host {

// The application library next to the executable, by absolute path.
QString appLibraryPath();

// Loads the library at `path` (absolute), resolves its versioned entry function and starts it
// with `context`. Returns an empty text on success, else why it failed. The library stays loaded.
QString startAppLibrary(const QString& path, const platform::HostContext& context);

}  // namespace velmora::host
