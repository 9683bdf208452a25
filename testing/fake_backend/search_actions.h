#pragma once

#include <QJsonObject>
#include <QString>

#include "communicator.pb.h"

namespace velmora::fake {

class ActionRegistry;
struct RequestContext;

// The search actions of the events and documents services (appointment search and history,
// document candidates and history) over the demo data set, and the field filters every search
// answer honours.
//
// Collections per tenant (fixtures/search.json):
//   searchFieldValues      {"kind": "person"|"appointment"|"document", "id", "values": {"<search key>":
//   text}} eventSearchHistory     {"userId", "appointmentIds": [...]}: newest first documentSearchHistory
//   {"userId", "documentIds": [...]} documentContents       {"id": document id, "text"}: what a file-contents
//   search finds
void registerSearchActions(ActionRegistry& registry);

// Whether the record (of the kind, with the id) passes every filter of the query: its value
// under the filter's search key (in the record itself, else in searchFieldValues; a person's
// "geburtsdatum" from its birth date as dd.MM.yyyy) contains the filter's value, in any letter
// case. A record without a value for a filtered key does not pass.
bool matchesSearchFilters(const RequestContext& context, const communicator::ProtoQuery& request,
                          const QString& kind, qint64 id, const QJsonObject& record);

}  // namespace velmora::fake
