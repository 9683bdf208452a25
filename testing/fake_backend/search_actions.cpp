// Handlers of the appointment and document searches over the demo data set.
#include "testing/fake_backend/search_actions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>

#include "core.pb.h"
#include "document.pb.h"
#include "event.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace {

using communicator::ProtoQuery;

// Ids and timestamps may be stored as JSON strings or as numbers; a string that is not a number
// gives 0.
qint64 searchInt(const QJsonValue& value) {
  if (value.isString()) return value.toString().toLongLong();
  return value.toInteger();
}

// Lower-cases the text and splits it on single spaces, dropping empty pieces. An empty or
// all-space text therefore gives no words, and matchesWords then accepts any text.
QStringList searchWords(const std::string& text) {
  return QString::fromStdString(text).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The search text of the request; false when the payload is not one.
bool searchTextOf(const ProtoQuery& request, core::ProtoSearchText* search) {
  return request.has_data() && proto::tryUnpackInto(request.data(), search);
}

// Every wanted word is in the text, no unwanted one.
bool matchesWords(const QString& text, const QStringList& wanted, const QStringList& unwanted) {
  // Matching is by substring of the lowered text, so the word "art" also matches "party"; the
  // words are already lower-case from searchWords.
  const QString lower = text.toLower();
  return std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) { return lower.contains(w); }) &&
         std::none_of(unwanted.begin(), unwanted.end(), [&](const QString& w) { return lower.contains(w); });
}

// Pages are 1-based, a page number below 1 counts as the first page, and a page size of 0 or less
// puts everything on one page. Example: 25 hits with page size 10 and page 3 start at index 20 and
// return 5; page 4 returns none.
template <class T>
std::vector<T> page(const std::vector<T>& all, const ProtoQuery& request) {
  const size_t size = request.pagesize() > 0 ? static_cast<size_t>(request.pagesize()) : all.size();
  const size_t first = static_cast<size_t>(std::max(1, request.pagenumber()) - 1) * size;
  std::vector<T> out;
  for (size_t i = first; i < all.size() && out.size() < size; ++i) out.push_back(all[i]);
  return out;
}

event::ProtoAppointmentSummary appointmentSummaryOf(const QJsonObject& record) {
  event::ProtoAppointmentSummary summary;
  summary.set_appointmentid(static_cast<int32_t>(searchInt(record.value("id"))));
  summary.set_title(record.value("name").toString().toStdString());
  summary.set_description(record.value("description").toString().toStdString());
  if (record.contains("startTime")) summary.set_startdatets(searchInt(record.value("startTime")));
  if (record.contains("endTime")) summary.set_enddatets(searchInt(record.value("endTime")));
  return summary;
}

// 204: appointments whose name or description holds every word of containsText (rawQuery when
// empty) and none of notContainsText, by start; paged.
std::vector<ProtoQuery> eventSearchResults(const RequestContext& context, const ProtoQuery& request) {
  core::ProtoSearchText search;
  if (!searchTextOf(request, &search))
    return {reply::error(request, communicator::VALIDATION_FAILED, "expected core.ProtoSearchText")};
  // rawQuery is used only when no structured part is given (contains, not-contains or filters).
  // Otherwise containsText alone supplies the wanted words, even when it is empty.
  const QStringList wanted = searchWords(search.containstext().empty() && search.notcontainstext().empty() &&
                                                 request.filters().empty()
                                             ? search.rawquery()
                                             : search.containstext());
  const QStringList unwanted = searchWords(search.notcontainstext());
  std::vector<QJsonObject> hits;
  for (const auto& value : context.store.records(context.tenantId, "appointments")) {
    const QJsonObject record = value.toObject();
    // Name and description are joined by a space, so the end of one and the start of the other
    // never form one matching word.
    const QString text = record.value("name").toString() + u' ' + record.value("description").toString();
    if (matchesWords(text, wanted, unwanted) &&
        matchesSearchFilters(context, request, QStringLiteral("appointment"), searchInt(record.value("id")),
                             record))
      hits.push_back(record);
  }
  // The sort is stable, so appointments with equal starts keep their stored order; a record
  // without startTime sorts as 0, first.
  std::stable_sort(hits.begin(), hits.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return searchInt(a.value("startTime")) < searchInt(b.value("startTime"));
  });
  std::vector<ProtoQuery> items;
  for (const QJsonObject& record : page(hits, request))
    items.push_back(reply::item(request, appointmentSummaryOf(record)));
  return items;
}

// The ids listed for the user (getId) in a history collection.
std::vector<qint64> historyIds(const RequestContext& context, const ProtoQuery& request,
                               const char* collection, const char* key) {
  std::vector<qint64> ids;
  for (const auto& value : context.store.records(context.tenantId, QString::fromLatin1(collection))) {
    const QJsonObject history = value.toObject();
    // Only entries of the user named by getId contribute. Several entries for that user are
    // concatenated in stored order.
    if (searchInt(history.value("userId")) != request.getid()) continue;
    for (const auto& id : history.value(QLatin1String(key)).toArray()) ids.push_back(searchInt(id));
  }
  return ids;
}

// 254: the user's recent appointment hits.
std::vector<ProtoQuery> eventSearchHistory(const RequestContext& context, const ProtoQuery& request) {
  std::vector<ProtoQuery> items;
  // History ids with no appointment left are skipped, so the answer can be shorter than the stored
  // history.
  for (qint64 id : historyIds(context, request, "eventSearchHistory", "appointmentIds"))
    if (const auto record = context.store.find(context.tenantId, QStringLiteral("appointments"), id))
      items.push_back(reply::item(request, appointmentSummaryOf(*record)));
  return items;
}

QString documentContent(const RequestContext& context, qint64 id) {
  const auto record = context.store.find(context.tenantId, QStringLiteral("documentContents"), id);
  // A document without stored contents reads as empty text, which fails any contents search that
  // has words.
  return record ? record->value("text").toString() : QString();
}

// 126: document candidates, by id: documents whose name or description holds the words (and,
// with fileContentsText, whose contents hold its words). The backend proposes every match,
// readable or not; the client sorts them out. An empty page is DATA_NOT_FOUND.
std::vector<ProtoQuery> documentSearchResults(const RequestContext& context, const ProtoQuery& request) {
  core::ProtoSearchText search;
  if (!searchTextOf(request, &search))
    return {reply::error(request, communicator::VALIDATION_FAILED, "expected core.ProtoSearchText")};
  const QStringList wanted = searchWords(search.containstext().empty() && search.notcontainstext().empty() &&
                                                 request.filters().empty()
                                             ? search.rawquery()
                                             : search.containstext());
  const QStringList unwanted = searchWords(search.notcontainstext());
  const QStringList inContents = searchWords(search.filecontentstext());
  std::vector<qint64> ids;
  for (const auto& value : context.store.records(context.tenantId, "documents")) {
    const QJsonObject record = value.toObject();
    const qint64 id = searchInt(record.value("id"));
    const QString text = record.value("name").toString() + u' ' + record.value("description").toString();
    if (!matchesWords(text, wanted, unwanted)) continue;
    // The contents check runs only when fileContentsText has words. It comes before the filters,
    // which scan all of searchFieldValues.
    if (!inContents.isEmpty() && !matchesWords(documentContent(context, id), inContents, {})) continue;
    if (!matchesSearchFilters(context, request, QStringLiteral("document"), id, record)) continue;
    ids.push_back(id);
  }
  // Sorting by id makes the pages independent of the stored order of the documents.
  std::sort(ids.begin(), ids.end());
  const std::vector<qint64> batch = page(ids, request);
  // Unlike the appointment search, an empty page is an error rather than an empty answer. This
  // includes a page number past the last hit.
  if (batch.empty()) return {reply::error(request, communicator::DATA_NOT_FOUND, "no documents found")};
  std::vector<ProtoQuery> items;
  for (qint64 id : batch) {
    // Each candidate carries only its id.
    document::ProtoDocument candidate;
    candidate.set_id(static_cast<int32_t>(id));
    items.push_back(reply::item(request, candidate));
  }
  return items;
}

// 127: the user's recent document hits.
std::vector<ProtoQuery> documentSearchHistory(const RequestContext& context, const ProtoQuery& request) {
  std::vector<ProtoQuery> items;
  for (qint64 id : historyIds(context, request, "documentSearchHistory", "documentIds")) {
    const auto record = context.store.find(context.tenantId, QStringLiteral("documents"), id);
    if (!record) continue;
    document::ProtoDocument message;
    // History answers the full stored document, not an id-only candidate; ids no longer in
    // documents are dropped.
    reply::fromJson(*record, &message);
    items.push_back(reply::item(request, message));
  }
  return items;
}

}  // namespace

// A query without filters passes everything and never reads searchFieldValues. Otherwise the first
// searchFieldValues entry with the same kind and id supplies the extra values.
bool matchesSearchFilters(const RequestContext& context, const ProtoQuery& request, const QString& kind,
                          qint64 id, const QJsonObject& record) {
  if (request.filters().empty()) return true;
  QJsonObject values;
  for (const auto& value : context.store.records(context.tenantId, QStringLiteral("searchFieldValues"))) {
    const QJsonObject entry = value.toObject();
    if (entry.value("kind").toString() == kind && searchInt(entry.value("id")) == id) {
      values = entry.value("values").toObject();
      break;
    }
  }
  for (const communicator::ProtoFilter& filter : request.filters()) {
    // The label is lower-cased, and record and value keys are looked up exactly under that lowered
    // form.
    const QString key = QString::fromStdString(filter.fieldsearchkeylabel()).toLower();
    QString actual;
    if (record.contains(key)) {
      // toVariant().toString() turns numbers and booleans into text, so a filter can match them by
      // substring.
      actual = record.value(key).toVariant().toString();
    } else if (values.contains(key)) {
      actual = values.value(key).toVariant().toString();
    } else if (kind == QLatin1String("person") && key == QLatin1String("geburtsdatum") &&
               record.contains("birthDateTs")) {
      // The birth timestamp is read in the Zurich time zone, so the date shown is the local day.
      // Example: the filter "05.1990" matches "12.05.1990" and any other birth in May 1990.
      actual =
          QDateTime::fromMSecsSinceEpoch(searchInt(record.value("birthDateTs")), QTimeZone("Europe/Zurich"))
              .date()
              .toString(QStringLiteral("dd.MM.yyyy"));
    } else {
      return false;
    }
    // An empty filter value is contained in every text, so it passes any record that has the key.
    if (!actual.contains(QString::fromStdString(filter.value()), Qt::CaseInsensitive)) return false;
  }
  return true;
}

void registerSearchActions(ActionRegistry& registry) {
  registry.onQuery(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS, eventSearchResults);
  registry.onQuery(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY, eventSearchHistory);
  registry.onQuery(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, documentSearchResults);
  registry.onQuery(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, documentSearchHistory);
}

}  // namespace velmora::fake
