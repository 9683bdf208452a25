/*
 * Builds the widget for one work-time tab; the entries tab, and any value the switch does not
 * match, gets the entries widget.
 */
#include "modules/worktime/presentation/tabs/worktime_tabs.h"

namespace velmora {

QWidget* createWorktimeTab(WorktimeTab tab, platform::ProviderContainer* container) {
  switch (tab) {
    case WorktimeTab::work:
      return new WorkTimeWorkTab(container);
    case WorktimeTab::holiday:
      return new WorktimeHolidayTab(container);
    case WorktimeTab::absence:
      return new WorktimeAbsenceTab(container);
    case WorktimeTab::entries:
      break;
  }
  return new WorktimeEntriesTab(container);
}

}  // namespace velmora
