/*
 * Turns pushed folder and folder-right commands into updates of the per-tenant folder store in the
 * provider container. A folder delete whose payload unpacks as a folder removes that folder in
 * place. Every other handled case invalidates the store so that it loads again.
 */
#include "modules/documents/services/document_event_dispatcher.h"

#include "document.pb.h"
#include "modules/documents/mappers/document_mapper.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "platform/state/provider_container.h"
#include "wire/any_packing.h"

namespace velmora {

void DocumentEventDispatcher::handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) {
  const int64_t tenantId = command.meta().tenantid();
  // A command with tenant id zero touches no store.
  if (tenantId == 0) return;
  switch (action) {
    case communicator::DOC_COMMAND_DOCUMENT_FOLDER: {
      if (command.operation() == communicator::CRUD_DELETE) {
        if (const auto folder = proto::tryUnpack<document::ProtoDocumentFolder>(command.data())) {
          const DocumentFolder deleted = DocumentMapper::mapDocumentFolder(*folder);
          // Only a store that already exists is edited; nothing is created just to drop one folder
          // from it.
          if (container_.exists(foldersByTenantProvider(tenantId)))
            container_.notifier(foldersByTenantProvider(tenantId)).removeFolder(deleted.id);
          return;
        }
      }
      // Reached for every non-delete folder command, and for a delete whose payload does not
      // unpack as a folder.
      container_.invalidate(foldersByTenantProvider(tenantId));
      return;
    }
    case communicator::DOC_COMMAND_FOLDER_USER_RIGHT:
    case communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT:
    case communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT:
      container_.invalidate(foldersByTenantProvider(tenantId));
      return;
    default:
      return;
  }
}

}  // namespace velmora
