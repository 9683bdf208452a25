#pragma once

class QObject;

namespace velmora::platform {

// Holds back the refreshes of the widget bindings on `root` and its descendants: they keep what
// they watch but do not follow a change until released, and then refresh once if they missed
// one. For views kept for later while what they would show must not be asked for.
void holdBindings(QObject* root);
void releaseBindings(QObject* root);
bool bindingsHeld(const QObject* object);

// Deletes `object` at the end of the turn, as deleteLater() does, and from now on the bindings on
// it and its descendants follow no change. A view replaced by another one (a parish switch
// rebuilds a module's drawer and bars) must not go on acting for what the new view shows until it
// is gone: it would set the handlers of the new view's command bar after the new view did, and
// take them along when it goes.
void deleteLaterQuietly(QObject* object);

}  // namespace velmora::platform
