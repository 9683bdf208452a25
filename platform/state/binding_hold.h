#pragma once

class QObject;

namespace velmora::platform {

// Holds back the refreshes of the widget bindings on `root` and its descendants: they keep what
// they watch but do not follow a change until released, and then refresh once if they missed
// one. For views kept for later while what they would show must not be asked for.
void holdBindings(QObject* root);
void releaseBindings(QObject* root);
bool bindingsHeld(const QObject* object);

}  // namespace velmora::platform
