#pragma once

namespace velmora {

// The four entries of the work-time drawer: the entries tab, then work, holiday and absence.
enum class WorktimeTreeNodeType { input = 0, work = 1, holiday = 2, absence = 3 };

}  // namespace velmora
