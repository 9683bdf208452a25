#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The module's settings for a tenant; `onClose` asks the host to close the panel.
class KeyManagementSettingsPanel : public QWidget {
  Q_OBJECT
 public:
  KeyManagementSettingsPanel(platform::ProviderContainer& providers, int64_t tenantId,
                             std::function<void()> onClose, QWidget* parent = nullptr);
};

}  // namespace velmora
