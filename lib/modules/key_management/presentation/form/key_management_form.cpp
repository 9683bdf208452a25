#include "modules/key_management/presentation/form/key_management_form.h"

namespace velmora {

KeyManagementPage::KeyManagementPage(platform::ProviderContainer& providers, QWidget* parent)
    : QWidget(parent) {
  (void)providers;
  setObjectName(QStringLiteral("keyManagementPage"));
}

}  // namespace velmora
