#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

#include "modules/key_management/models/key_receipt_template_model.h"

class QWidget;

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// Fetches a rendered file, lets the user store it, reports the outcome on the message bus and
// opens a stored PDF, Excel or Word file with its default application. Never throws; once
// `context` is gone no further message is shown.
QCoro::Task<void> downloadKeyPdf(QWidget* context, std::function<QCoro::Task<KeyFilePayload>()> fetch,
                                 platform::ProviderContainer& providers);

// Whether a stored file of that name is opened after saving (PDF, Excel and Word files only).
bool opensAfterKeyExport(const QString& path);

}  // namespace velmora
