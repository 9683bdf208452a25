#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "modules/members/models/result_person_model.h"
#include "modules/members/person_search/person_search_selection.h"
#include "platform/state/scope_handle.h"

namespace velmora::platform {
class ProviderContainer;
namespace detail {
class ContainerImpl;
}
}  // namespace velmora::platform

namespace velmora {

class MembersRepository;

// Loads the contact data of a person found in the person search: the household record of the
// person, read with the tenant's fields, genders and location code tables. The repository, fields,
// genders and locations are read once per loader (one per dialog) and reused for every person. Hold it in a
// std::shared_ptr: a load keeps the loader alive until it ends.
class PersonSearchDetailsLoader : public std::enable_shared_from_this<PersonSearchDetailsLoader> {
 public:
  // The code tables holding locations besides those named after a field.
  static const QStringList& kLocationTxtKinds();

  PersonSearchDetailsLoader(platform::ProviderContainer& container, int64_t tenantId);

  // The selection for the hit. Fails (throws std::runtime_error) when the household cannot be
  // loaded, with the backend's message or "Personendaten konnten nicht geladen werden.", and
  // when the fields cannot be read.
  QCoro::Task<PersonSearchSelection> buildSelection(ResultPersonModel hit);
  // "Street, postal code and town" of the hit, empty when the household cannot be loaded. Fails
  // only when the fields cannot be read.
  QCoro::Task<QString> loadAddressPreview(ResultPersonModel hit);

  // The code-table kinds that hold locations for these fields: "place", "adrline2" and the
  // field name of every field named like a place, a postal code or an address line.
  static QStringList locationKindsFor(const std::vector<FieldModel>& fields);

  int64_t tenantId() const { return tenantId_; }

 private:
  platform::ProviderContainer& container() const;
  QCoro::Task<std::shared_ptr<MembersRepository>> members();
  QCoro::Task<std::vector<FieldModel>> fields();
  QCoro::Task<std::vector<TxtModel>> genders();
  QCoro::Task<std::vector<TxtModel>> locations(std::vector<FieldModel> fields);
  // A code table; an unreadable one counts as empty.
  QCoro::Task<std::vector<TxtModel>> txtsOrEmpty(QString kind);

  platform::ProviderContainer* container_;
  platform::ScopeHandle scope_;
  std::shared_ptr<MembersRepository> members_;
  int64_t tenantId_;
  std::optional<std::vector<FieldModel>> fields_;
  std::optional<std::vector<TxtModel>> genders_;
  std::optional<std::vector<TxtModel>> locations_;
};

}  // namespace velmora
