// Handlers of the member actions over the demo data set.
//
// Collections per tenant:
//   memberGroupFolders   ProtoGroupFolder records
//   memberGroupHeaders   ProtoGroupHeader records
//   memberGroupMembers   {"groupHeaderId", "bwIds": [...]}: the persons of a group, in list order
//   memberPersons        {"bwId", "firstName", "lastName", "birthDateTs" (optional), "keyIdHh", "gender"}
//   memberFamilies       {"keyIdHh", "entries": [ProtoHhBw], "datas": [ProtoData]}
//   memberMovements      ProtoMemberMovementDashboardItem records
//   memberSearchHistory  {"userId", "bwIds": [...]}: the user's recent person hits, newest first
#include "testing/fake_backend/member_actions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>
#include <unordered_map>

#include "core.pb.h"
#include "member.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/search_actions.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace {

using communicator::ProtoQuery;

// Error codes the member handlers pass to reply::error.
constexpr int kMemberValidationFailed = communicator::VALIDATION_FAILED;
constexpr int kMemberNotFound = communicator::DATA_NOT_FOUND;

qint64 memberInt(const QJsonValue& value) {
  // int64 fields travel as JSON strings in the protobuf JSON form; the fixture may write numbers.
  if (value.isString()) return value.toString().toLongLong();
  return value.toInteger();
}

member::ProtoMemberSummary memberSummaryOf(const QJsonObject& person) {
  member::ProtoMemberSummary summary;
  // The cast narrows bwId to the 32-bit proto field.
  summary.set_bwid(static_cast<int32_t>(memberInt(person.value("bwId"))));
  summary.set_firstname(person.value("firstName").toString().toStdString());
  summary.set_lastname(person.value("lastName").toString().toStdString());
  // The birth date is only set when the record has one, so persons without it keep the field
  // unset.
  if (person.contains("birthDateTs")) summary.set_birthdatets(memberInt(person.value("birthDateTs")));
  return summary;
}

// The tenant's persons by id.
std::unordered_map<qint64, QJsonObject> memberPersonsById(const RequestContext& context) {
  std::unordered_map<qint64, QJsonObject> byId;
  const QJsonArray persons = context.store.records(context.tenantId, "memberPersons");
  byId.reserve(static_cast<size_t>(persons.size()));
  for (const auto& value : persons) {
    const QJsonObject person = value.toObject();
    // emplace keeps the first record when a bwId repeats.
    byId.emplace(memberInt(person.value("bwId")), person);
  }
  return byId;
}

// 300: the household of the person given by getId; DATA_NOT_FOUND when the person has none.
std::vector<ProtoQuery> memberFamilyByKey(const RequestContext& context, const ProtoQuery& request) {
  // The first family whose entries list the person's keyIdBw wins, and later families are not
  // looked at.
  for (const auto& value : context.store.records(context.tenantId, "memberFamilies")) {
    const QJsonObject family = value.toObject();
    for (const auto& entry : family.value("entries").toArray()) {
      if (memberInt(entry.toObject().value("keyIdBw")) != request.getid()) continue;
      member::ProtoHhBwFamily message;
      // A family that fails to parse into the proto is reported as not found, not as a validation
      // failure.
      if (!reply::fromJson(family, &message)) return {reply::error(request, kMemberNotFound, "family unreadable")};
      return {reply::item(request, message)};
    }
  }
  return {reply::error(request, kMemberNotFound, "no household for this person")};
}

// 303: the persons of the group given by getId, in the group's order; nothing for an unknown or
// empty group.
std::vector<ProtoQuery> memberDataByGroupHeader(const RequestContext& context, const ProtoQuery& request) {
  QJsonArray ids;
  for (const auto& value : context.store.records(context.tenantId, "memberGroupMembers")) {
    const QJsonObject group = value.toObject();
    // Only the first membership record of the group is used.
    if (memberInt(group.value("groupHeaderId")) == request.getid()) {
      ids = group.value("bwIds").toArray();
      break;
    }
  }
  // An unknown or empty group gives an empty vector: no items and no error.
  if (ids.isEmpty()) return {};
  const auto persons = memberPersonsById(context);
  std::vector<ProtoQuery> items;
  items.reserve(static_cast<size_t>(ids.size()));
  for (const auto& id : ids) {
    const auto it = persons.find(memberInt(id));
    // Ids without a person record are skipped silently, and the rest keep the group's order.
    if (it != persons.end()) items.push_back(reply::item(request, memberSummaryOf(it->second)));
  }
  return items;
}

// The words of a search text, lower-cased.
QStringList memberSearchWords(const std::string& text) {
  // Only the space character separates words, and empty parts from repeated spaces are dropped.
  return QString::fromStdString(text).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// 307: persons whose first or last name contains every word of containsText and none of
// notContainsText (rawQuery when it is the whole search) and that pass the field filters, by last
// and first name; paged.
std::vector<ProtoQuery> memberSearchResults(const RequestContext& context, const ProtoQuery& request) {
  core::ProtoSearchText search;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &search)) {
    return {reply::error(request, kMemberValidationFailed, "expected core.ProtoSearchText")};
  }
  // For example, a request with rawQuery "anna" and nothing else searches for "anna". As soon as
  // any containsText, notContainsText or filter is given, rawQuery is ignored.
  const bool onlyRawQuery =
      search.containstext().empty() && search.notcontainstext().empty() && request.filters().empty();
  const QStringList wanted = memberSearchWords(onlyRawQuery ? search.rawquery() : search.containstext());
  const QStringList unwanted = memberSearchWords(search.notcontainstext());
  std::vector<QJsonObject> hits;
  for (const auto& value : context.store.records(context.tenantId, "memberPersons")) {
    const QJsonObject person = value.toObject();
    const QString name =
        (person.value("firstName").toString() + u' ' + person.value("lastName").toString()).toLower();
    // Words match as substrings of "first last", so "ann" also finds "Johann". With no wanted
    // words every name passes.
    const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) { return name.contains(w); });
    const bool none =
        std::none_of(unwanted.begin(), unwanted.end(), [&](const QString& w) { return name.contains(w); });
    if (all && none &&
        matchesSearchFilters(context, request, QStringLiteral("person"), memberInt(person.value("bwId")), person))
      hits.push_back(person);
  }
  // The order is by UTF-16 code units, so "Éberle" sorts after "Zimmermann". Ties keep store
  // order.
  std::stable_sort(hits.begin(), hits.end(), [](const QJsonObject& a, const QJsonObject& b) {
    const QString la = a.value("lastName").toString(), lb = b.value("lastName").toString();
    if (la != lb) return la < lb;
    return a.value("firstName").toString() < b.value("firstName").toString();
  });
  // Pages count from 1, and a page size of 0 returns every hit. For example, page size 10 and page
  // 3 start at hit 20 and give at most 10 items.
  const int pageSize = request.pagesize() > 0 ? request.pagesize() : static_cast<int>(hits.size());
  const int page = std::max(1, request.pagenumber());
  std::vector<ProtoQuery> items;
  for (size_t i = static_cast<size_t>(page - 1) * static_cast<size_t>(pageSize);
       i < hits.size() && items.size() < static_cast<size_t>(pageSize); ++i) {
    items.push_back(reply::item(request, memberSummaryOf(hits[i])));
  }
  return items;
}

// 308: the recent person hits of the user given by getId.
std::vector<ProtoQuery> memberSearchHistory(const RequestContext& context, const ProtoQuery& request) {
  const auto persons = memberPersonsById(context);
  std::vector<ProtoQuery> items;
  for (const auto& value : context.store.records(context.tenantId, "memberSearchHistory")) {
    const QJsonObject history = value.toObject();
    // Every history record of the user contributes, in store order. Ids without a person are
    // skipped.
    if (memberInt(history.value("userId")) != request.getid()) continue;
    for (const auto& id : history.value("bwIds").toArray()) {
      const auto it = persons.find(memberInt(id));
      if (it != persons.end()) items.push_back(reply::item(request, memberSummaryOf(it->second)));
    }
  }
  return items;
}

// 309: the next `limit` birthdays from fromDateTs (calendar days in Zurich), soonest first.
std::vector<ProtoQuery> memberUpcomingBirthdays(const RequestContext& context, const ProtoQuery& request) {
  member::ProtoUpcomingBirthdaysQuery query;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &query)) {
    return {reply::error(request, kMemberValidationFailed, "expected member.ProtoUpcomingBirthdaysQuery")};
  }
  const QTimeZone zone("Europe/Zurich");
  // fromDateTs is epoch milliseconds, turned into a calendar day in Zurich.
  const QDate from = QDateTime::fromMSecsSinceEpoch(query.fromdatets(), zone).date();
  struct Hit {
    QDate next;
    member::ProtoUpcomingBirthday message;
  };
  std::vector<Hit> hits;
  for (const auto& value : context.store.records(context.tenantId, "memberPersons")) {
    const QJsonObject person = value.toObject();
    if (!person.contains("birthDateTs")) continue;
    const QDate birth = QDateTime::fromMSecsSinceEpoch(memberInt(person.value("birthDateTs")), zone).date();
    // A birthday on 29 February falls on 1 March in other years.
    const auto birthdayIn = [&birth](int year) {
      // For example, a birth on 29.02.2004 gives 01.03.2025 in 2025 and 29.02.2028 in 2028.
      return QDate::isLeapYear(year) || birth.month() != 2 || birth.day() != 29 ? QDate(year, birth.month(), birth.day())
                                                                                 : QDate(year, 3, 1);
    };
    QDate next = birthdayIn(from.year());
    // A birthday on the from day itself is kept for this year, since only an earlier date moves it
    // to the next year.
    if (next < from) next = birthdayIn(from.year() + 1);
    member::ProtoUpcomingBirthday entry;
    entry.set_bwid(static_cast<int32_t>(memberInt(person.value("bwId"))));
    entry.set_fullname(
        (person.value("firstName").toString() + u' ' + person.value("lastName").toString()).toStdString());
    entry.set_birthdatets(memberInt(person.value("birthDateTs")));
    entry.set_nextbirthdayts(QDateTime(next, QTime(0, 0), zone).toMSecsSinceEpoch());
    // For example, a birth in 1990 and a next birthday in 2025 give 35.
    entry.set_turningage(next.year() - birth.year());
    hits.push_back({next, entry});
  }
  // Persons with the same next birthday keep their store order.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.next < b.next; });
  member::ProtoUpcomingBirthdayList list;
  // A limit of 0 or less returns every person with a birth date.
  const size_t limit = query.limit() > 0 ? static_cast<size_t>(query.limit()) : hits.size();
  for (size_t i = 0; i < hits.size() && i < limit; ++i) *list.add_entries() = hits[i].message;
  return {reply::item(request, list)};
}

// 310: the movements between fromDate and toDate (both included), one group per kind in the
// order of the kinds, each with its count.
std::vector<ProtoQuery> memberMovementsDashboard(const RequestContext& context, const ProtoQuery& request) {
  member::ProtoMemberMovementsDashboardRequest query;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &query)) {
    return {reply::error(request, kMemberValidationFailed, "expected member.ProtoMemberMovementsDashboardRequest")};
  }
  // std::map keeps the groups in ascending order of the type value.
  std::map<int, member::ProtoMemberMovementDashboardGroup> groups;
  for (const auto& value : context.store.records(context.tenantId, "memberMovements")) {
    member::ProtoMemberMovementDashboardItem item;
    // Records that do not parse as a dashboard item are skipped silently.
    if (!reply::fromJson(value.toObject(), &item)) continue;
    // The bounds are compared as they are stored, and both ends count.
    if (item.date() < query.fromdate() || item.date() > query.todate()) continue;
    auto& group = groups[item.type()];
    group.set_type(item.type());
    group.set_count(group.count() + 1);
    *group.add_items() = item;
  }
  member::ProtoMemberMovementsDashboardResponse response;
  for (auto& [type, group] : groups) *response.add_groups() = group;
  return {reply::item(request, response)};
}

}  // namespace

void registerMemberActions(ActionRegistry& registry) {
  registry.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, memberFamilyByKey);
  registry.onQuery(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER, memberDataByGroupHeader);
  registry.onQuery(communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<member::ProtoGroupHeader>(c, r, "memberGroupHeaders");
                   });
  registry.onQuery(communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<member::ProtoGroupFolder>(c, r, "memberGroupFolders");
  });
  registry.onQuery(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, memberSearchResults);
  registry.onQuery(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, memberSearchHistory);
  registry.onQuery(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS, memberUpcomingBirthdays);
  registry.onQuery(communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD, memberMovementsDashboard);
}

// Adds count generated persons with bwIds from firstBwId on, makes them the whole membership of
// groupHeaderId, and creates that group header if the tenant lacks it.
void fillTenantWithGeneratedPersons(DataStore& store, int tenantId, int groupHeaderId, int count, int firstBwId) {
  static const char* const kFirst[] = {"Hans",  "Ursula", "Peter", "Verena", "Thomas", "Ruth",   "Andreas",
                                       "Monika", "Daniel", "Sandra", "Lukas", "Laura", "Noah",  "Mia",
                                       "Élodie", "Jürg",  "Käthi", "Beat",   "Reto",   "Corinne"};
  static const char* const kLast[] = {"Müller", "Meier",  "Schmid", "Keller",  "Weber",   "Huber",  "Schneider",
                                      "Meyer",  "Steiner", "Fischer", "Gerber", "Brunner", "Baumann", "Frei",
                                      "Zimmermann", "Moser", "Widmer", "Wyss",  "Graf",    "Roth",   "Éberle"};
  constexpr int kFirstCount = sizeof(kFirst) / sizeof(kFirst[0]);
  constexpr int kLastCount = sizeof(kLast) / sizeof(kLast[0]);
  // The new persons are appended to the existing ones, with no check for bwIds already present.
  QJsonArray persons = store.records(tenantId, "memberPersons");
  QJsonArray ids;
  for (int i = 0; i < count; ++i) {
    const int bwId = firstBwId + i;
    // Because 7 and 20 share no factor, the first names cycle through all 20 in turn. The i /
    // kLastCount term shifts the last names each cycle of 21. For example, i = 0 gives Hans Müller
    // and i = 1 gives Monika Frei.
    QJsonObject person{{"bwId", bwId},
                       {"firstName", QString::fromUtf8(kFirst[(i * 7) % kFirstCount])},
                       {"lastName", QString::fromUtf8(kLast[(i * 13 + i / kLastCount) % kLastCount])},
                       {"keyIdHh", 0},
                       {"gender", 1 + i % 2}};
    // Every fifth person (i % 5 == 4) gets no birth date, so the missing case is covered.
    if (i % 5 != 4) {
      // Birthdays spread over 1930 to 2020.
      person.insert("birthDateTs", QString::number(-1262304000000LL + static_cast<qint64>(i % 32872) * 86400000LL));
    }
    persons.append(person);
    ids.append(bwId);
  }
  store.put(tenantId, "memberPersons", persons);

  // Any existing membership record of this group is replaced by one listing the generated persons
  // in order.
  QJsonArray groups = store.records(tenantId, "memberGroupMembers");
  QJsonArray kept;
  for (const auto& group : groups)
    if (memberInt(group.toObject().value("groupHeaderId")) != groupHeaderId) kept.append(group);
  kept.append(QJsonObject{{"groupHeaderId", groupHeaderId}, {"bwIds", ids}});
  store.put(tenantId, "memberGroupMembers", kept);

  // An existing group header is left unchanged.
  if (!store.find(tenantId, "memberGroupHeaders", groupHeaderId)) {
    store.upsert(tenantId, "memberGroupHeaders",
                 QJsonObject{{"id", groupHeaderId},
                             {"name", QStringLiteral("Generierte Personen")},
                             {"isHousehold", false},
                             {"isRuleBased", false},
                             {"tenantId", tenantId}});
  }
}

}  // namespace velmora::fake
