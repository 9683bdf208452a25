// The JSON answers of the authentication service (sign-in, confirmation, refresh) and the claims
// of the access token they carry.
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "core/auth/data/auth_repository.h"
#include "core/auth/domain/dtos/auth_dto.h"
#include "core/auth/domain/dtos/login_dto.h"
#include "fuzz_support.h"

using namespace velmora;

namespace {

void readToken(const QString& token) {
  AuthRepository::expiryOf(token);
  const bool expired = AuthRepository::isExpired(token);
  const bool expiredSoon = AuthRepository::isExpiredSoon(token);
  // Whatever has expired by now also expires soon.
  FUZZ_CHECK(!expired || expiredSoon, token);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  const QByteArray body = fuzz::bytesOf(data, size);
  // The bytes as a token of their own: its claims are read without the service's answer around it.
  readToken(QString::fromLatin1(body));

  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) return 0;
  const QJsonObject object = document.object();
  try {
    LoginDto::fromJson(object);
  } catch (const std::runtime_error&) {
  }
  try {
    const AuthDto dto = AuthDto::fromJson(object);
    if (dto.isSuccess) {
      FUZZ_CHECK(!dto.accessToken.isEmpty() && !dto.refreshToken.isEmpty(), QString::fromUtf8(body));
    }
    readToken(dto.accessToken);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
