#pragma once
// The module's smaller state: the room assignments of a key set, the rooms and buildings offered
// for them, the receipt template and the two code tables of the module. Every family is kept
// until the provider scope is reset.

#include <cstdint>
#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QString>

#include "core/models/txt_model.h"
#include "modules/key_management/models/key_receipt_template_model.h"
#include "modules/key_management/models/room_key_model.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"

namespace velmora {

// The key set (0 or less: not yet saved) and the tenant of a list of room assignments.
struct KeyRoomAssignmentsKey {
  int64_t keyId = 0;
  int64_t tenantId = 0;
  bool operator==(const KeyRoomAssignmentsKey&) const = default;
};

}  // namespace velmora

template <>
struct std::hash<velmora::KeyRoomAssignmentsKey> {
  std::size_t operator()(const velmora::KeyRoomAssignmentsKey& k) const noexcept {
    return std::hash<int64_t>{}(k.keyId) * 31u ^ std::hash<int64_t>{}(k.tenantId);
  }
};

namespace velmora {

// A code table of the module ("schluesseltyp" or "benutzungsart") of one tenant: each parish has
// entries of its own.
struct KeyTxtOptionsKey {
  QString kind;
  int64_t tenantId = 0;
  bool operator==(const KeyTxtOptionsKey&) const = default;
};

}  // namespace velmora

template <>
struct std::hash<velmora::KeyTxtOptionsKey> {
  std::size_t operator()(const velmora::KeyTxtOptionsKey& k) const noexcept {
    return qHash(k.kind) * 31u ^ std::hash<int64_t>{}(k.tenantId);
  }
};

namespace velmora {

class KeyRoomAssignmentsNotifier : public platform::AsyncNotifier<std::vector<RoomKeyModel>> {
 public:
  explicit KeyRoomAssignmentsNotifier(KeyRoomAssignmentsKey key) : key_(key) {}
  QCoro::Task<std::vector<RoomKeyModel>> build() override;
  QCoro::Task<void> addAssignment(RoomKeyModel assignment);
  QCoro::Task<void> removeAssignment(RoomKeyModel assignment);

 private:
  KeyRoomAssignmentsKey key_;
};

// The tenant's receipt template. A failed save leaves the error as the state (not thrown).
class KeyReceiptTemplateNotifier : public platform::AsyncNotifier<KeyReceiptTemplateModel> {
 public:
  explicit KeyReceiptTemplateNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<KeyReceiptTemplateModel> build() override;
  QCoro::Task<void> upsert(KeyReceiptTemplateModel receiptTemplate);

 private:
  int64_t tenantId_;
};

// The entries of a code table of the module for one tenant, sorted (sortKeyTxtOptions). A failed
// read is logged and gives an empty list. A change made before the first read answered is kept
// when that answer arrives.
class KeyTxtOptionsNotifier : public platform::AsyncNotifier<std::vector<TxtModel>> {
 public:
  explicit KeyTxtOptionsNotifier(KeyTxtOptionsKey key) : key_(std::move(key)) {}
  QCoro::Task<std::vector<TxtModel>> build() override;
  QCoro::Task<TxtModel> addOption(TxtModel txt);
  QCoro::Task<TxtModel> updateOption(TxtModel txt);
  QCoro::Task<void> removeOption(TxtModel txt);

 private:
  // The list the next change starts from: the current one, once the first read has answered.
  QCoro::Task<std::vector<TxtModel>> listForChange();
  void setList(std::vector<TxtModel> list);
  KeyTxtOptionsKey key_;
};

// By txtSort (entries without one last), then by name (txtName, else txtSys) in lower case; equal
// entries keep their order.
std::vector<TxtModel> sortKeyTxtOptions(std::vector<TxtModel> entries);

extern const platform::AsyncNotifierProviderFamily<KeyRoomAssignmentsNotifier, KeyRoomAssignmentsKey>
    keyRoomAssignmentsProvider;
extern const platform::FutureProviderFamily<std::vector<KeyRoomOptionModel>, int64_t> keyRoomOptionsProvider;
extern const platform::FutureProviderFamily<std::vector<KeyBuildingOptionModel>, int64_t>
    keyBuildingOptionsProvider;
extern const platform::AsyncNotifierProviderFamily<KeyReceiptTemplateNotifier, int64_t>
    keyReceiptTemplateProvider;
extern const platform::AsyncNotifierProviderFamily<KeyTxtOptionsNotifier, KeyTxtOptionsKey> keyTxtOptionsProvider;

}  // namespace velmora
