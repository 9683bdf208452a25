/*
 * Converts member protobuf messages into the module's models, one static mapper per message.
 * Optional wire fields go through small helpers that return nullopt when the has_ flag is false.
 * The try variants hand a plain mapper and a log-entry builder to repo::mappedOrSkipped.
 * mapMemberMovementGroup does the same for each movement and keeps only the movements it returns.
 */
#include "modules/members/mappers/members_mapper.h"

#include "core/data/skipped_record.h"
#include "core/utils/app_time.h"

namespace velmora {

namespace {

// Protobuf strings carry UTF-8, which QString::fromStdString decodes.
QString membersMapperText(const std::string& text) { return QString::fromStdString(text); }

// Widens any integer wire type to int64_t; a set value of 0 stays present.
template <typename T>
std::optional<int64_t> membersMapperOptionalId(bool has, T value) {
  if (!has) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::optional<QString> membersMapperOptionalText(bool has, const std::string& text) {
  if (!has) return std::nullopt;
  return QString::fromStdString(text);
}

// Milliseconds since the epoch become a ZoneTime through AppTime.
std::optional<ZoneTime> membersMapperOptionalInstant(bool has, int64_t millis) {
  if (!has) return std::nullopt;
  return AppTime::fromMillisecondsSinceEpoch(millis);
}

// How the log names a record of the members left out because one of its dates cannot be shown.
repo::SkippedRecordLog membersSkipped(const QString& what, QVariantMap data) {
  // Source name, message (record kind plus a fixed suffix) and the identifying fields, in the
  // order SkippedRecordLog takes them.
  return {QStringLiteral("MembersMapper"),
          what + QStringLiteral(" übersprungen: ein Datum liegt außerhalb des darstellbaren Bereichs"),
          std::move(data)};
}

// Stored as qlonglong so 64-bit ids and timestamps keep their full range in the log's QVariantMap.
QVariant membersLogNumber(int64_t value) {
  return QVariant::fromValue<qlonglong>(value);
}

}  // namespace

PersonSummaryModel MembersMapper::fromProtoToSummary(const member::ProtoMemberSummary& proto) {
  PersonSummaryModel model;
  model.bwId = proto.bwid();
  model.firstName = membersMapperText(proto.firstname());
  model.lastName = membersMapperText(proto.lastname());
  // An unset birth date is passed to AppTime::fromProtoMillis as nullopt rather than as 0.
  model.birthDate = AppTime::fromProtoMillis(proto.has_birthdatets() ? std::optional<int64_t>(proto.birthdatets())
                                                                     : std::nullopt);
  return model;
}

std::optional<PersonSummaryModel> MembersMapper::tryFromProtoToSummary(
    const member::ProtoMemberSummary& proto) {
  return repo::mappedOrSkipped(
      proto, &MembersMapper::fromProtoToSummary, [](const member::ProtoMemberSummary& m) {
        // Reads birthdatets even when unset, where the protobuf getter returns 0.
        return membersSkipped(QStringLiteral("Person"), {{"bwId", membersLogNumber(m.bwid())},
                                                         {"birthDateTs", membersLogNumber(m.birthdatets())}});
      });
}

HouseholdMemberModel MembersMapper::mapHouseholdMember(const member::ProtoHhBw& proto) {
  // Positional: id, household key, person key and state id must follow the member order of
  // HouseholdMemberModel.
  return {proto.id(), proto.keyidhh(), proto.keyidbw(), proto.stateid()};
}

DataModel MembersMapper::mapData(const member::ProtoData& proto) {
  DataModel model;
  model.id = proto.id();
  model.keyId = proto.keyid();
  model.isHh = proto.ishh();
  model.fieldId = proto.fieldid();
  // An unset value and an empty string both end up as empty text.
  model.value = proto.has_value() ? membersMapperText(proto.value()) : QString();
  return model;
}

FamilyModel MembersMapper::mapFamily(const member::ProtoHhBwFamily& proto) {
  FamilyModel model;
  // Reserves from the repeated field sizes so each vector allocates once.
  model.entries.reserve(static_cast<size_t>(proto.entries_size()));
  for (const auto& entry : proto.entries()) model.entries.push_back(mapHouseholdMember(entry));
  model.datas.reserve(static_cast<size_t>(proto.datas_size()));
  for (const auto& data : proto.datas()) model.datas.push_back(mapData(data));
  return model;
}

GroupHeaderModel MembersMapper::mapGroupHeader(const member::ProtoGroupHeader& proto) {
  GroupHeaderModel model;
  model.id = proto.id();
  model.name = membersMapperText(proto.name());
  model.isHousehold = proto.ishousehold();
  model.isRuleBased = proto.isrulebased();
  model.nameFr = membersMapperOptionalText(proto.has_namefr(), proto.namefr());
  model.nameIt = membersMapperOptionalText(proto.has_nameit(), proto.nameit());
  model.nameEn = membersMapperOptionalText(proto.has_nameen(), proto.nameen());
  // Keeps the group's folder id present even when it is 0.
  model.groupFolderId = membersMapperOptionalId(proto.has_groupfolderid(), proto.groupfolderid());
  return model;
}

GroupFolderModel MembersMapper::mapGroupFolder(const member::ProtoGroupFolder& proto) {
  GroupFolderModel model;
  model.id = proto.id();
  model.name = membersMapperText(proto.name());
  model.isHh = proto.ishh();
  model.parentId = membersMapperOptionalId(proto.has_parentid(), proto.parentid());
  return model;
}

UpcomingBirthdayModel MembersMapper::mapUpcomingBirthday(const member::ProtoUpcomingBirthday& proto) {
  UpcomingBirthdayModel model;
  model.bwId = proto.bwid();
  model.fullName = membersMapperText(proto.fullname());
  model.birthDate = membersMapperOptionalInstant(proto.has_birthdatets(), proto.birthdatets());
  model.nextBirthday = membersMapperOptionalInstant(proto.has_nextbirthdayts(), proto.nextbirthdayts());
  // Left untouched when unset, so turningAge keeps the model's default.
  if (proto.has_turningage()) model.turningAge = proto.turningage();
  return model;
}

std::optional<UpcomingBirthdayModel> MembersMapper::tryMapUpcomingBirthday(
    const member::ProtoUpcomingBirthday& proto) {
  return repo::mappedOrSkipped(
      proto, &MembersMapper::mapUpcomingBirthday, [](const member::ProtoUpcomingBirthday& m) {
        return membersSkipped(QStringLiteral("Geburtstag"),
                              {{"bwId", membersLogNumber(m.bwid())},
                               {"birthDateTs", membersLogNumber(m.birthdatets())},
                               {"nextBirthdayTs", membersLogNumber(m.nextbirthdayts())}});
      });
}

MemberMovementModel MembersMapper::mapMemberMovement(const member::ProtoMemberMovementDashboardItem& proto) {
  // The date is not optional on the wire; it is always converted.
  return {membersMapperText(proto.displayname()), proto.type(), AppTime::fromMillisecondsSinceEpoch(proto.date())};
}

MemberMovementGroupModel MembersMapper::mapMemberMovementGroup(
    const member::ProtoMemberMovementDashboardGroup& proto) {
  MemberMovementGroupModel model;
  model.type = proto.type();
  // Taken from the message, not from items: skipped movements make items shorter than count.
  model.count = proto.count();
  model.items.reserve(static_cast<size_t>(proto.items_size()));
  for (const auto& item : proto.items()) {
    // The log builder captures the group by reference to record its type next to the skipped
    // item's date.
    auto movement = repo::mappedOrSkipped(item, &MembersMapper::mapMemberMovement, [&](const auto& m) {
      return membersSkipped(QStringLiteral("Mitgliederbewegung"),
                            {{"type", membersLogNumber(proto.type())}, {"date", membersLogNumber(m.date())}});
    });
    if (movement) model.items.push_back(std::move(*movement));
  }
  return model;
}

}  // namespace velmora
