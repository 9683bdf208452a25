#pragma once
// A choir concert rehearsal over the demo assembly's evening (15 January 2026, 19:00 to 21:00, in
// Pfarrei St. Martin): two tiles side by side with long titles in the week and the month.

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>

#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {

inline void addEveningRehearsal(fake::FakeBackend& backend, int64_t id) {
  QJsonArray appointments = backend.store().records(101, QStringLiteral("appointments"));
  appointments.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(id)},
                                  {QStringLiteral("tenantId"), 101},
                                  {QStringLiteral("roomId"), 12},
                                  {QStringLiteral("name"), QStringLiteral("Kirchenchor Jahreskonzert")},
                                  {QStringLiteral("txtIdAppointmentTyp"), 2},
                                  {QStringLiteral("startTime"), QStringLiteral("1768500000000")},
                                  {QStringLiteral("endTime"), QStringLiteral("1768507200000")},
                                  {QStringLiteral("colorHex"), QStringLiteral("#9C27B0")},
                                  {QStringLiteral("userId"), 7}});
  backend.store().put(101, QStringLiteral("appointments"), appointments);
}

}  // namespace velmora::test
