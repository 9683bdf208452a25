/*
 * Tells whether a path is exactly the members module's root route.
 */
#include "modules/members/domain/members_breakpoint.h"

namespace velmora {

bool MembersBreakpoint::isRootPath(const QString& path) { return path == QLatin1String("/members"); }

}  // namespace velmora
