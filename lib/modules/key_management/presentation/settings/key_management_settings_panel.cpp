#include "modules/key_management/presentation/settings/key_management_settings_panel.h"

namespace velmora {

KeyManagementSettingsPanel::KeyManagementSettingsPanel(platform::ProviderContainer& providers,
                                                       int64_t tenantId, std::function<void()> onClose,
                                                       QWidget* parent)
    : QWidget(parent) {
  (void)providers;
  (void)tenantId;
  (void)onClose;
  setObjectName(QStringLiteral("keyManagementSettingsPanel"));
}

}  // namespace velmora
