#pragma once

#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"

namespace velmora {

enum class WorktimeTab { entries, work, holiday, absence };

// The widget of one tab of the work-time page.
QWidget* createWorktimeTab(WorktimeTab tab, platform::ProviderContainer* container);

}  // namespace velmora
