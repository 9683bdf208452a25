#pragma once

#include <QWidget>

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The main view of the key-management tab: the distribution form of the selected distribution.
class KeyManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit KeyManagementPage(platform::ProviderContainer& providers, QWidget* parent = nullptr);
};

}  // namespace velmora
