#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "core/utils/time_of_day.h"
#include "core/utils/zone_time.h"
#include "modules/worktime/models/hour_entry_type.h"
#include "modules/worktime/state/worktime_input_state.h"
#include "platform/state/consumer_binding.h"

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace velmora {

class AppDialog;
class WorktimeProjectSelector;

// The entry form of a tenant for one entry (id 0: a new one) on a date: the project choice, then
// the work fields (times or a total, lunch, kilometres, remark) or the time-off fields (a date
// range and the hours per day), and the save button. Its state is the tenant's form notifier; a
// refused save keeps everything entered and shows the rule's sentence.
class WorktimeInputContent : public QWidget {
  Q_OBJECT
 public:
  WorktimeInputContent(platform::ProviderContainer* container, int64_t tenantId, int64_t hourDataId,
                       const ZoneTime& date, HourEntryType type, AppDialog* dialog = nullptr,
                       QWidget* parent = nullptr);

  ZoneTime date() const { return date_; }
  bool isLoaded() const { return loaded_; }
  WorktimeProjectSelector* projectSelector() const { return selector_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* timeButton(int which) const;  // 0 from, 1 to, 2 break, 3 total
  QLineEdit* kmField() const { return km_; }
  QPlainTextEdit* remarkField() const { return remark_; }
  QCalendarWidget* calendar() const { return calendar_; }
  QWidget* workForm() const { return workForm_; }
  QWidget* timeOffForm() const { return timeOffForm_; }
  QLabel* noArticleLabel() const { return noArticle_; }
  // Picking a time as the picker does.
  void pickTime(int which, TimeOfDay time);
  // Whether anything chosen or typed differs from the entry as the form was loaded.
  bool hasChanges() const;
  QCoro::Task<void> submit();

 private:
  QCoro::Task<void> start();
  void render();
  void renderWork(const WorktimeInputState& state);
  void renderTimeOff(const WorktimeInputState& state);

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  int64_t hourDataId_;
  ZoneTime date_;
  HourEntryType type_;
  QPointer<AppDialog> dialog_;
  bool loaded_ = false;
  bool formShown_ = false;  // the form showed once (after its load)
  bool saving_ = false;
  bool rangeSeeded_ = false;
  std::optional<ZoneTime> rangeAnchor_;
  int km_value_ = 0;
  QString remarkValue_;
  // What the user chose, as loaded (without the lists and what the rules add).
  std::optional<WorktimeInputState> loadedChoice_;

  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* form_ = nullptr;
  QLabel* noProjects_ = nullptr;
  WorktimeProjectSelector* selector_ = nullptr;
  QWidget* fields_ = nullptr;
  QLabel* noArticle_ = nullptr;
  QWidget* workForm_ = nullptr;
  QWidget* modeRow_ = nullptr;
  QCheckBox* mode_ = nullptr;
  QPushButton* times_[4] = {};
  QLabel* timeCaptions_[4] = {};
  QCheckBox* lunch_ = nullptr;
  QLineEdit* km_ = nullptr;
  QPlainTextEdit* remark_ = nullptr;
  QWidget* timeOffForm_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QLabel* from_ = nullptr;
  QLabel* to_ = nullptr;
  QPushButton* timeOffTotal_ = nullptr;
  QPushButton* save_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
