#pragma once

#include <cstdint>
#include <optional>

#include "document.pb.h"
#include "modules/documents/models/document_folder.h"
#include "modules/documents/models/document_folder_rights.h"
#include "modules/documents/models/document_folder_root_tenant_options.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_propagate_rights_result.h"
#include "modules/documents/models/template_root_folder_link_option.h"

namespace velmora {

// Between the documents service's messages and the module's models.
class DocumentMapper {
 public:
  // Strings absent or empty become none; the two instants become UTC texts with milliseconds;
  // the creator's name fills createdUserName and creatorName.
  static DocumentModel mapDocument(const document::ProtoDocument& message);
  // The same, or none for a document the client cannot represent (a date outside the range of
  // times it supports); such a document is logged and left out of its list, so the others show.
  static std::optional<DocumentModel> tryMapDocument(const document::ProtoDocument& message);
  // For the document command: id, tenant, folder and pdf always; the rest only when present
  // (texts only when not empty). Dates are never sent. Throws std::out_of_range for an id that
  // does not fit the wire.
  static document::ProtoDocument mapDocumentToProto(const DocumentModel& model);

  static DocumentFolder mapDocumentFolder(const document::ProtoDocumentFolder& message);
  // The folder's place in the tree alone (id, parent, tenant, right, deleted), its texts left
  // empty: a server may send names of any length, and a caller that only walks the tree never
  // reads them.
  static DocumentFolder mapDocumentFolderPlace(const document::ProtoDocumentFolder& message);
  // Every field but the tenant name; absent values stay unset. Throws std::out_of_range like
  // mapDocumentToProto.
  static document::ProtoDocumentFolder mapProtoDocumentFolder(const DocumentFolder& folder);

  // An entry without an ordnerRightId has no rights; otherwise read from right >= 0, write from
  // right >= 1, admin from right >= 2.
  static DocumentFolderUserRights mapDocumentFolderUserRights(const document::ProtoFolderUserRight& message);
  static DocumentFolderRoleRights mapDocumentFolderRoleRights(const document::ProtoFolderRoleRight& message);
  // right 2 for admin, else 1 for write, else 0 (roles: 1 for write, else 0).
  static document::ProtoFolderUserRight mapDocumentFolderUserRightsToProto(const DocumentFolderUserRights& model);
  static document::ProtoFolderRoleRight mapProtoFolderRoleRight(const DocumentFolderRoleRights& model);

  static DocumentPropagateRightsResult mapPropagateRightsResult(const document::ProtoPropagateRightsResult& message);
  static DocumentFolderRootTenantOptions mapDocumentFolderRootTenantOptions(
      const document::ProtoTenantDocumentFolderShareOption& message);
  static TemplateRootFolderAssignment mapTemplateRootFolderLink(const document::ProtoTemplateRootFolderLinkOption& message);

  // An id for an int32 wire field; throws std::out_of_range when it does not fit.
  static int32_t wireId(int64_t id);
};

}  // namespace velmora
