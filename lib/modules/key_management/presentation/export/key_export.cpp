#include "modules/key_management/presentation/export/key_export.h"

namespace velmora {

QCoro::Task<void> downloadKeyPdf(QWidget*, std::function<QCoro::Task<KeyFilePayload>()>,
                                 platform::ProviderContainer&) {
  co_return;
}

}  // namespace velmora
