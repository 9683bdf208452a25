/*
 * Reads member data for one tenant through the gateway: a family by person, the member summaries
 * of a group, group headers and folders, upcoming birthdays and member-movement statistics. Each
 * method prepares log data and a fallback message, then runs its request inside guarded. Inside, a
 * query is built with makeQuery, sent through the gateway service, checked for a server error and
 * mapped with MembersMapper. List queries either go through repo::readList or unpack a single list
 * message. The two dashboard queries treat an absent or empty payload as an empty result.
 */
#include "modules/members/data/members_repository.h"

#include <limits>
#include <stdexcept>

#include "core/data/repository_helpers.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/utils/app_time.h"
#include "modules/members/mappers/members_mapper.h"

namespace velmora {

namespace {

using communicator::ProtoQuery;
using repo::guarded;
using repo::isError;
using repo::makeQuery;
using repo::tenantData;

// Where an operation logs its failure: "Exception in <operation>" from "MembersRepository/<operation>".
repo::RepoCallLog membersRepositoryLog(const QString& operation, QVariantMap data) {
  return {QStringLiteral("MembersRepository/") + operation, QStringLiteral("Exception in ") + operation,
          std::move(data)};
}

// The id as the message's 32-bit field; an id outside its range fails the call.
int32_t membersRepositoryWireId(int64_t id) {
  // For example, 2147483648 exceeds the int32 maximum and throws std::out_of_range before any
  // request is sent.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    throw std::out_of_range("id does not fit the message field");
  }
  return static_cast<int32_t>(id);
}

// A unary answer whose payload is missing or packed empty: an empty list for the dashboard queries.
bool membersRepositoryHasNoPayload(const ProtoQuery& response) {
  // Either case returns true before any unpacking, so unpack never receives empty data on these
  // paths.
  return !response.has_data() || response.data().value().empty();
}

}  // namespace

MembersRepository::MembersRepository(std::shared_ptr<GrpcGatewayService> gateway) : gateway_(std::move(gateway)) {}

QCoro::Task<RepoResult<FamilyModel>> MembersRepository::queryFamily(int64_t tenantId, int64_t personId) {
  using Result = RepoResult<FamilyModel>;
  // The same message serves as guarded's fallback and as the text of both local failures below, so
  // the caller always sees one wording for this operation.
  const QString failure = QStringLiteral("Familiendaten konnten nicht geladen werden.");
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("personId"), QVariant::fromValue<qlonglong>(personId));
  // The lambda captures by reference. It is a temporary of this full expression, so it and the
  // captured locals stay alive until the co_await completes.
  co_return co_await guarded<FamilyModel>(
      membersRepositoryLog(QStringLiteral("queryFamily"), data), failure, [&]() -> QCoro::Task<Result> {
        ProtoQuery query = makeQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, member::ProtoHhBwFamily());
        query.set_getid(membersRepositoryWireId(personId));
        const ProtoQuery response = co_await gateway_->query(std::move(query), tenantId);
        // A server error that isError accepts ends the call with that error. An error field it
        // does not accept is ignored and the data is read.
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // An answer with no data and no accepted error is a failure here, whereas the dashboard
        // queries treat it as an empty list.
        if (!response.has_data()) co_return Result::failureMessage(failure);
        FamilyModel family = MembersMapper::mapFamily(proto::unpack<member::ProtoHhBwFamily>(response.data()));
        // Every reader of a family starts from its first entry: a household without one is no family.
        if (family.entries.empty()) co_return Result::failureMessage(failure);
        co_return Result::success(std::move(family));
      });
}

QCoro::Task<RepoResult<std::vector<PersonSummaryModel>>> MembersRepository::queryStreamMembersByGroup(
    int64_t tenantId, int64_t groupHeaderId) {
  using Result = RepoResult<std::vector<PersonSummaryModel>>;
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("groupHeaderId"), QVariant::fromValue<qlonglong>(groupHeaderId));
  co_return co_await guarded<std::vector<PersonSummaryModel>>(
      membersRepositoryLog(QStringLiteral("queryStreamMembersByGroup"), data),
      QStringLiteral("Mitglieder für Gruppe konnten nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        ProtoQuery query =
            makeQuery(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER, member::ProtoMemberSummary());
        // The group header id is narrowed in the same way as the person id, so an id beyond the
        // int32 range fails before the query is sent.
        query.set_getid(membersRepositoryWireId(groupHeaderId));
        co_return co_await repo::readList<PersonSummaryModel, member::ProtoMemberSummary>(
            *gateway_, std::move(query), tenantId, &MembersMapper::tryFromProtoToSummary);
      });
}

QCoro::Task<RepoResult<std::vector<GroupHeaderModel>>> MembersRepository::queryStreamGroupHeaders(int64_t tenantId) {
  using Result = RepoResult<std::vector<GroupHeaderModel>>;
  co_return co_await guarded<std::vector<GroupHeaderModel>>(
      membersRepositoryLog(QStringLiteral("queryStreamGroupHeaders"), tenantData(tenantId)),
      QStringLiteral("Gruppen-Header konnten nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        co_return co_await repo::readList<GroupHeaderModel, member::ProtoGroupHeader>(
            *gateway_, makeQuery(communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT, member::ProtoGroupHeader()),
            tenantId, &MembersMapper::mapGroupHeader);
      });
}

QCoro::Task<RepoResult<std::vector<GroupFolderModel>>> MembersRepository::queryStreamGroupFolders(int64_t tenantId) {
  using Result = RepoResult<std::vector<GroupFolderModel>>;
  co_return co_await guarded<std::vector<GroupFolderModel>>(
      membersRepositoryLog(QStringLiteral("queryStreamGroupFolders"), tenantData(tenantId)),
      QStringLiteral("Gruppen-Ordner konnten nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        co_return co_await repo::readList<GroupFolderModel, member::ProtoGroupFolder>(
            *gateway_, makeQuery(communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT, member::ProtoGroupFolder()),
            tenantId, &MembersMapper::mapGroupFolder);
      });
}

QCoro::Task<RepoResult<std::vector<UpcomingBirthdayModel>>> MembersRepository::queryUpcomingBirthdays(
    int64_t tenantId) {
  using Result = RepoResult<std::vector<UpcomingBirthdayModel>>;
  // The request is built outside guarded. The lambda captures it by reference and wraps it in a
  // query, and the same limit is also logged.
  member::ProtoUpcomingBirthdaysQuery request;
  request.set_limit(kUpcomingBirthdaysLimit);
  // The starting point is the application clock at call time, converted to protocol milliseconds.
  request.set_fromdatets(AppTime::toProtoMillis(AppTime::now()));
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("limit"), kUpcomingBirthdaysLimit);
  co_return co_await guarded<std::vector<UpcomingBirthdayModel>>(
      membersRepositoryLog(QStringLiteral("queryUpcomingBirthdays"), data),
      QStringLiteral("Anstehende Geburtstage konnten nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        const ProtoQuery response =
            co_await gateway_->query(makeQuery(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS, request), tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // No payload gives a successful empty list, so a tenant with no upcoming birthdays is not
        // an error.
        if (membersRepositoryHasNoPayload(response)) co_return Result::success({});
        const auto list = proto::unpack<member::ProtoUpcomingBirthdayList>(response.data());
        std::vector<UpcomingBirthdayModel> out;
        out.reserve(static_cast<size_t>(list.entries_size()));
        for (const auto& entry : list.entries()) {
          // Entries the mapper returns no value for are skipped, so the result can be shorter than
          // entries_size(), which only sets the reserved capacity.
          if (auto birthday = MembersMapper::tryMapUpcomingBirthday(entry)) out.push_back(std::move(*birthday));
        }
        co_return Result::success(std::move(out));
      });
}

QCoro::Task<RepoResult<std::vector<MemberMovementGroupModel>>> MembersRepository::queryMemberMovementsDashboard(
    int64_t tenantId, ZoneTime from, ZoneTime to) {
  using Result = RepoResult<std::vector<MemberMovementGroupModel>>;
  member::ProtoMemberMovementsDashboardRequest request;
  // Both bounds are sent as protocol milliseconds but logged as ISO-8601 text.
  request.set_fromdate(AppTime::toProtoMillis(from));
  request.set_todate(AppTime::toProtoMillis(to));
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("fromDate"), from.toIso8601());
  data.insert(QStringLiteral("toDate"), to.toIso8601());
  co_return co_await guarded<std::vector<MemberMovementGroupModel>>(
      membersRepositoryLog(QStringLiteral("queryMemberMovementsDashboard"), data),
      QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        const ProtoQuery response = co_await gateway_->query(
            makeQuery(communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD, request), tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        if (membersRepositoryHasNoPayload(response)) co_return Result::success({});
        const auto answer = proto::unpack<member::ProtoMemberMovementsDashboardResponse>(response.data());
        std::vector<MemberMovementGroupModel> out;
        out.reserve(static_cast<size_t>(answer.groups_size()));
        // Every group is mapped and none is skipped, unlike the birthday entries above.
        for (const auto& group : answer.groups()) out.push_back(MembersMapper::mapMemberMovementGroup(group));
        co_return Result::success(std::move(out));
      });
}

}  // namespace velmora
