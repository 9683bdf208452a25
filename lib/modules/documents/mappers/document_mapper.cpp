/*
 * Converts between the documents service's protobuf messages and the module's model structs, with
 * one static function per direction and type. Incoming mapping turns empty strings into none,
 * turns millis and day counts into app times and dates through AppTime and AppDate, and turns
 * right levels into flags. Outgoing mapping narrows every 64-bit id through wireId, which may
 * throw, and sets optional fields only when they are present. Folder dates that could not be
 * converted keep their raw day count, so they can be written back unchanged.
 */
#include "modules/documents/mappers/document_mapper.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "core/data/skipped_record.h"
#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "modules/documents/models/document_instant.h"

namespace velmora {
namespace {

// An empty wire string becomes none, so callers see no difference between an empty text and an
// unset one.
std::optional<QString> docMapNonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return QString::fromStdString(text);
}

// None when the field is absent or when AppTime cannot turn the millis into an instant; otherwise
// the instant as rendered by documentInstantText.
std::optional<QString> docMapInstantText(bool present, int64_t millis) {
  if (!present) return std::nullopt;
  const auto instant = AppTime::fromProtoMillis(millis);
  if (!instant) return std::nullopt;
  return documentInstantText(*instant);
}

std::string docMapWireText(const QString& text) { return text.toStdString(); }

}  // namespace

int32_t DocumentMapper::wireId(int64_t id) {
  // The bounds are checked on the 64-bit value before the cast, which would otherwise wrap.
  // 2147483647 passes, 2147483648 throws with the id in the message, and -2147483648 passes.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    throw std::out_of_range("id " + std::to_string(id) + " does not fit a 32-bit wire field");
  }
  return static_cast<int32_t>(id);
}

DocumentModel DocumentMapper::mapDocument(const document::ProtoDocument& m) {
  DocumentModel model;
  model.id = m.id();
  model.folderId = m.folderid();
  model.documentTenantId = m.documenttenantid();
  model.name = docMapNonEmpty(m.name());
  model.description = docMapNonEmpty(m.description());
  model.ending = docMapNonEmpty(m.ending());
  model.type = docMapNonEmpty(m.type());
  // pdf and content are copied only when their presence bit is set, so an unset field stays none
  // instead of becoming false or empty bytes.
  if (m.has_pdf()) model.pdf = m.pdf();
  if (m.has_content()) model.content = QByteArray::fromStdString(m.content());
  model.createdAt = docMapInstantText(m.has_createddate(), m.createddate());
  model.updatedAt = docMapInstantText(m.has_changeddate(), m.changeddate());
  if (m.has_createduserid()) model.createdUserId = m.createduserid();
  if (m.has_changeduserid()) model.changedUserId = m.changeduserid();
  model.createdUserName = docMapNonEmpty(m.createdusername());
  model.changedUserName = docMapNonEmpty(m.changedusername());
  // creatorName is not read from the wire. It repeats createdUserName, so both are none together.
  model.creatorName = model.createdUserName;
  if (m.has_origid()) model.origId = m.origid();
  return model;
}

std::optional<DocumentModel> DocumentMapper::tryMapDocument(const document::ProtoDocument& m) {
  // mapDocument does the conversion. The lambda only builds the log record for a skipped message,
  // carrying its id, folder id and both raw date values.
  return repo::mappedOrSkipped(m, &DocumentMapper::mapDocument, [](const document::ProtoDocument& message) {
    return repo::SkippedRecordLog{
        QStringLiteral("DocumentMapper"),
        QStringLiteral("Dokument übersprungen: sein Datum liegt außerhalb des darstellbaren Bereichs"),
        {{"id", QVariant::fromValue<qlonglong>(message.id())},
         {"folderId", QVariant::fromValue<qlonglong>(message.folderid())},
         {"createdDate", QVariant::fromValue<qlonglong>(message.createddate())},
         {"changedDate", QVariant::fromValue<qlonglong>(message.changeddate())}}};
  });
}

document::ProtoDocument DocumentMapper::mapDocumentToProto(const DocumentModel& model) {
  document::ProtoDocument m;
  // The three ids go through wireId first, so an oversized id throws before any text is set. pdf
  // is always written, and is false when the model has none.
  m.set_id(wireId(model.id));
  m.set_documenttenantid(wireId(model.documentTenantId));
  m.set_folderid(wireId(model.folderId));
  m.set_pdf(model.pdf.value_or(false));
  // Takes the setter as a callable so one rule serves every text field: a none or empty string
  // leaves the field unset instead of sending an empty string.
  const auto setText = [](const std::optional<QString>& value, auto setter) {
    if (value && !value->isEmpty()) setter(docMapWireText(*value));
  };
  setText(model.name, [&](std::string v) { m.set_name(std::move(v)); });
  setText(model.description, [&](std::string v) { m.set_description(std::move(v)); });
  setText(model.ending, [&](std::string v) { m.set_ending(std::move(v)); });
  setText(model.type, [&](std::string v) { m.set_type(std::move(v)); });
  setText(model.createdUserName, [&](std::string v) { m.set_createdusername(std::move(v)); });
  setText(model.changedUserName, [&](std::string v) { m.set_changedusername(std::move(v)); });
  // Optional ids are narrowed only when present, and each one may still throw from wireId.
  if (model.createdUserId) m.set_createduserid(wireId(*model.createdUserId));
  if (model.changedUserId) m.set_changeduserid(wireId(*model.changedUserId));
  if (model.origId) m.set_origid(wireId(*model.origId));
  if (model.content) m.set_content(model.content->toStdString());
  return m;
}

DocumentFolder DocumentMapper::mapDocumentFolder(const document::ProtoDocumentFolder& m) {
  DocumentFolder folder;
  folder.id = m.id();
  // Plain texts are copied even when empty; only the presence-tracked fields stay unset when they
  // are missing.
  folder.name = QString::fromStdString(m.name());
  folder.tenantId = m.tenantid();
  if (m.has_parentid()) folder.parentId = m.parentid();
  folder.right = m.right();
  folder.tenantName = QString::fromStdString(m.tenantname());
  folder.createdDate = AppDate::fromProtoDays(m.createddateonly());
  // When AppDate cannot convert the day count, the raw number is kept so that
  // mapProtoDocumentFolder sends it back unchanged instead of dropping it.
  if (!folder.createdDate) folder.createdDaysAsReceived = m.createddateonly();
  if (m.has_createduserid()) folder.createdUserId = m.createduserid();
  folder.deleted = m.deleted();
  folder.deletedDate = AppDate::fromProtoDays(m.deleteddateonly());
  if (!folder.deletedDate) folder.deletedDaysAsReceived = m.deleteddateonly();
  if (m.has_deleteduserid()) folder.deletedUserId = m.deleteduserid();
  if (m.has_releasewebintern()) folder.releaseWebIntern = m.releasewebintern();
  if (m.has_releasewebpublic()) folder.releaseWebPublic = m.releasewebpublic();
  if (m.has_description()) folder.description = m.description();
  if (m.has_timestamp()) folder.timestamp = QByteArray::fromStdString(m.timestamp());
  return folder;
}

DocumentFolder DocumentMapper::mapDocumentFolderPlace(const document::ProtoDocumentFolder& m) {
  DocumentFolder folder;
  folder.id = m.id();
  folder.tenantId = m.tenantid();
  if (m.has_parentid()) folder.parentId = m.parentid();
  folder.right = m.right();
  folder.deleted = m.deleted();
  return folder;
}

document::ProtoDocumentFolder DocumentMapper::mapProtoDocumentFolder(const DocumentFolder& folder) {
  document::ProtoDocumentFolder m;
  m.set_id(wireId(folder.id));
  m.set_name(docMapWireText(folder.name));
  if (folder.parentId) m.set_parentid(wireId(*folder.parentId));
  m.set_tenantid(wireId(folder.tenantId));
  // A converted date wins. The raw day count is written only when that date is none, and the field
  // stays unset when both are absent.
  if (const auto days = AppDate::toProtoDays(folder.createdDate)) m.set_createddateonly(*days);
  else if (folder.createdDaysAsReceived) m.set_createddateonly(*folder.createdDaysAsReceived);
  if (folder.createdUserId) m.set_createduserid(wireId(*folder.createdUserId));
  m.set_deleted(folder.deleted);
  if (const auto days = AppDate::toProtoDays(folder.deletedDate)) m.set_deleteddateonly(*days);
  else if (folder.deletedDaysAsReceived) m.set_deleteddateonly(*folder.deletedDaysAsReceived);
  if (folder.deletedUserId) m.set_deleteduserid(wireId(*folder.deletedUserId));
  if (folder.releaseWebIntern) m.set_releasewebintern(*folder.releaseWebIntern);
  if (folder.releaseWebPublic) m.set_releasewebpublic(*folder.releaseWebPublic);
  if (folder.description) m.set_description(*folder.description);
  if (folder.timestamp) m.set_timestamp(folder.timestamp->toStdString());
  // right is written with a plain int32 cast, without the range check that wireId applies to ids.
  m.set_right(static_cast<int32_t>(folder.right));
  return m;
}

DocumentFolderUserRights DocumentMapper::mapDocumentFolderUserRights(const document::ProtoFolderUserRight& m) {
  DocumentFolderUserRights model;
  model.ordnerRightId = m.ordnerrightid();
  model.userId = m.userid();
  model.folderId = m.folderid();
  model.userName = QString::fromStdString(m.username());
  model.mandant = QString::fromStdString(m.mandant());
  // An ordnerrightid of 0 leaves all flags at their defaults. Otherwise the levels nest: right 1
  // gives read and write but not admin, and a negative right gives none of them.
  if (m.ordnerrightid() != 0) {
    model.folderRightsRead = m.right() >= 0;
    model.folderRightsWrite = m.right() >= 1;
    model.folderRightsAdmin = m.right() >= 2;
  }
  return model;
}

DocumentFolderRoleRights DocumentMapper::mapDocumentFolderRoleRights(const document::ProtoFolderRoleRight& m) {
  DocumentFolderRoleRights model;
  model.ordnerRightId = m.ordnerrightid();
  model.profileId = m.profileid();
  model.folderId = m.folderid();
  model.roleName = QString::fromStdString(m.rolename());
  // Roles have only read and write, so a right of 2 or more still sets just these two.
  if (m.ordnerrightid() != 0) {
    model.folderRightsRead = m.right() >= 0;
    model.folderRightsWrite = m.right() >= 1;
  }
  return model;
}

document::ProtoFolderUserRight DocumentMapper::mapDocumentFolderUserRightsToProto(
    const DocumentFolderUserRights& model) {
  document::ProtoFolderUserRight m;
  m.set_ordnerrightid(wireId(model.ordnerRightId));
  m.set_folderid(wireId(model.folderId));
  m.set_userid(wireId(model.userId));
  m.set_username(docMapWireText(model.userName));
  m.set_mandant(docMapWireText(model.mandant));
  // The highest set flag picks the level. Read alone and no flag at all both go out as 0, which
  // mapDocumentFolderUserRights reads back as read when the entry has an id.
  m.set_right(model.folderRightsAdmin ? 2 : model.folderRightsWrite ? 1 : 0);
  return m;
}

document::ProtoFolderRoleRight DocumentMapper::mapProtoFolderRoleRight(const DocumentFolderRoleRights& model) {
  document::ProtoFolderRoleRight m;
  m.set_ordnerrightid(wireId(model.ordnerRightId));
  m.set_folderid(wireId(model.folderId));
  m.set_profileid(wireId(model.profileId));
  m.set_rolename(docMapWireText(model.roleName));
  // Write gives 1 and anything else gives 0; roles have no admin level.
  m.set_right(model.folderRightsWrite ? 1 : 0);
  return m;
}

DocumentPropagateRightsResult DocumentMapper::mapPropagateRightsResult(
    const document::ProtoPropagateRightsResult& m) {
  DocumentPropagateRightsResult result;
  result.affectedChildren = m.affectedchildren();
  result.updatedUserEntries = m.updateduserentries();
  result.updatedRoleEntries = m.updatedroleentries();
  result.changedFolderIds.assign(m.changedfolderids().begin(), m.changedfolderids().end());
  return result;
}

DocumentFolderRootTenantOptions DocumentMapper::mapDocumentFolderRootTenantOptions(
    const document::ProtoTenantDocumentFolderShareOption& m) {
  // Aggregate initialisation fills the struct's fields in their declared order, so the order of
  // this list must match the struct.
  return {m.customerid(), QString::fromStdString(m.customername()), m.tenantid(),
          QString::fromStdString(m.tenantname()), m.shared(), m.rootdocumentfolderid()};
}

TemplateRootFolderAssignment DocumentMapper::mapTemplateRootFolderLink(
    const document::ProtoTemplateRootFolderLinkOption& m) {
  // Also positional: reordering the struct's fields would reassign these values without a compile
  // error wherever the types match.
  return {m.rootfolderid(), QString::fromStdString(m.rootfoldername()), m.linked()};
}

}  // namespace velmora
