#pragma once

#include <QString>
#include <memory>

#include "core/services/system/secure_storage/secure_storage_base.h"

namespace velmora {

class SecureStorageFactory {
 public:
  // A new, not yet loaded store in the application-support folder, encrypted with the key of
  // the setting "security/token_store_key" (Base64 of 32 bytes; the built-in default when unset).
  static std::unique_ptr<SecureStorageBase> create();

  static QString defaultKeyBase64();
  static QString configuredKeyBase64();
};

}  // namespace velmora
