#include "modules/key_management/presentation/settings/key_configuration_dialog.h"

namespace velmora {

QCoro::Task<std::optional<KeyModel>> showAddKeyDialog(QWidget* context) {
  (void)context;
  co_return std::nullopt;
}

QCoro::Task<std::optional<KeyModel>> showEditKeyDialog(QWidget* context, KeyModel key, int minimumAmount) {
  (void)context;
  (void)key;
  (void)minimumAmount;
  co_return std::nullopt;
}

}  // namespace velmora
