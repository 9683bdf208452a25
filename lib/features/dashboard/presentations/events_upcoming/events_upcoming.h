#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QWidget>

#include "core/utils/zone_time.h"
#include "modules/events/models/address_model.h"
#include "modules/events/models/appointment_model.h"
#include "modules/events/models/room_model.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

// One coming occurrence of an appointment (a series contributes one per start).
struct UpcomingOccurrence {
  AppointmentModel appointment;
  ZoneTime start;
  ZoneTime end;
};

// One row of the card as it is shown.
struct UpcomingEventRow {
  QString title;
  QString dayLabel;
  QString dateTimeText;
  QString locationText;
  std::optional<QColor> color;  // none: the theme's colour
  bool recurring = false;
};

namespace EventsUpcomingRules {
// Whether the appointment recurs: a rule that is not blank, or a recurrence id other than 0.
bool recurs(const AppointmentModel& appointment);
// The occurrences from now up to 90 days ahead (series expanded, at most 100 starts each; single
// appointments while they have not ended), soonest first, at most `limit`.
std::vector<UpcomingOccurrence> buildUpcomingOccurrences(const std::vector<AppointmentModel>& appointments,
                                                         const ZoneTime& now, int limit);
// "#RRGGBB" (opaque) or "#AARRGGBB"; none for anything else.
std::optional<QColor> parseColor(const std::optional<QString>& hex);
// "Heute", "Morgen" or "In d Tagen" (calendar days from now).
QString dayLabel(const AppLocalizations& l10n, const ZoneTime& start, const ZoneTime& now);
UpcomingEventRow toRow(const AppLocalizations& l10n, const UpcomingOccurrence& occurrence,
                       const ZoneTime& now, const std::vector<RoomModel>& rooms,
                       const std::vector<AddressModel>& addresses);
}  // namespace EventsUpcomingRules

// The dashboard card of the tenant's next appointments.
class EventsUpcoming : public QWidget {
  Q_OBJECT
 public:
  EventsUpcoming(platform::ProviderContainer* container, int64_t tenantId, int limit = 5,
                 QWidget* parent = nullptr);

  // The rows on show (empty when the card shows its empty text or its load failure).
  const std::vector<UpcomingEventRow>& rows() const { return rows_; }
  // Shown in place of the rows and the empty text while the appointments could not be loaded.
  LoadFailurePanel* failurePanel() const { return failure_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void rebuildRows();

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  int limit_;
  bool failed_ = false;
  std::vector<UpcomingEventRow> rows_;
  QVBoxLayout* list_ = nullptr;
  QLabel* empty_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
