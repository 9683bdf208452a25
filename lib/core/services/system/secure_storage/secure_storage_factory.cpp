/*
 * Builds the desktop store, returned unloaded. It uses the key from the settings when that decodes
 * to exactly 32 bytes, and the built-in key otherwise.
 */
#include "core/services/system/secure_storage/secure_storage_factory.h"

#include <QSettings>

#include "core/services/system/secure_storage/secure_storage_desktop.h"

namespace velmora {

QString SecureStorageFactory::defaultKeyBase64() {
  // Shared by every build that must read another build's store file.
  return QStringLiteral("q3V5d0lFbE1vcmFEdXphU2Vzc2lvblN0b3JlS2V5MDE=");
}

QString SecureStorageFactory::configuredKeyBase64() {
  const QString configured = QSettings().value(QStringLiteral("security/token_store_key")).toString();
  // An unset setting gives "", which decodes to zero bytes and falls back to the default.
  if (QByteArray::fromBase64(configured.toLatin1()).size() == 32) return configured;
  return defaultKeyBase64();
}

std::unique_ptr<SecureStorageBase> SecureStorageFactory::create() {
  return std::make_unique<SecureStorageDesktop>(configuredKeyBase64());
}

}  // namespace velmora
