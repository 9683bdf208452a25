#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

#include "modules/key_management/models/key_receipt_template_model.h"
#include "platform/state/provider_container.h"

class QWidget;

namespace velmora {

// Fetches a rendered file and saves it where the user chooses.
QCoro::Task<void> downloadKeyPdf(QWidget* context, std::function<QCoro::Task<KeyFilePayload>()> fetch,
                                 platform::ProviderContainer& providers);

}  // namespace velmora
