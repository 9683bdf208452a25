#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "core/auth/domain/dtos/auth_dto.h"
#include "core/auth/domain/dtos/login_dto.h"

class QNetworkAccessManager;

namespace velmora {

class SecureStorageBase;
template <typename T>
class SharedResult;

// Raised by getValidAccessToken when no usable token can be had.
class AuthTokenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Time-out of every request to the authentication service.
inline constexpr int kAuthRequestTimeoutMs = 20000;

// What the repository needs from the build configuration.
struct AuthRepositoryConfig {
  QString authBaseUrl;
  QString appVersion;
  QString installationType;
  QString track;  // "dev", "local", "staging", "beta" or "stable"
  int requestTimeoutMs = kAuthRequestTimeoutMs;
};

// Sign-in against the HTTPS/JSON authentication service and the token lifecycle.
// Owned through shared_ptr: a running request keeps the repository alive.
class AuthRepository : public std::enable_shared_from_this<AuthRepository> {
 public:
  AuthRepository(AuthRepositoryConfig config, std::shared_ptr<SecureStorageBase> store);
  ~AuthRepository();

  QCoro::Task<LoginDto> login(QString userName, QString password);
  QCoro::Task<std::optional<AuthDto>> confirmLogin(QString code, int64_t userId);
  QCoro::Task<std::optional<AuthDto>> loginConfirmationBypassed(int64_t userId);

  QCoro::Task<std::optional<QString>> getAccessToken();
  QCoro::Task<std::optional<QString>> getRefreshToken();
  QCoro::Task<void> saveTokens(QString refreshToken, QString accessToken);
  QCoro::Task<void> clearTokens();
  QCoro::Task<void> logout();

  // Both read the current instant from AppTime (the injectable clock), to the millisecond.
  static bool isExpired(const QString& token);
  // As isExpired, but true already within kRefreshMarginMs of "exp".
  static bool isExpiredSoon(const QString& token);
  static constexpr int64_t kRefreshMarginMs = 30'000;
  // Seconds since the epoch of the "exp" claim, if the token has one.
  static std::optional<int64_t> expiryOf(const QString& token);

  // How a renewal went: the service refused it (the session is gone there), or it could not be
  // asked (no answer: the network, a time-out, a failing service).
  enum class RefreshOutcome { renewed, refused, unanswered };

  // Renews both tokens. Concurrent callers share one request. Never throws.
  QCoro::Task<bool> tryRefresh();
  QCoro::Task<RefreshOutcome> refresh();
  // The renewal a data call needs (its token expiring, or the backend not knowing it): as
  // tryRefresh, and a renewal the service refuses ends the session (the session-end handler).
  QCoro::Task<bool> renewForCall();
  // Throws AuthTokenError ("Token expired and refresh failed", "No valid access token available");
  // either ends the session unless the service could not be asked.
  QCoro::Task<QString> getValidAccessToken();

  // Called (once per repository) when a data call finds the session ended: its renewal refused,
  // or no token left. The signed-in scope sets it to sign the user out.
  void setSessionEndHandler(std::function<void()> handler);

  QString accessTokenKey() const;
  QString refreshTokenKey() const;
  static QString passwordDigest(const QString& password);  // MD5, 32 lower-case hex digits

  // Word sent as "deviceinfoType".
  static constexpr const char* kDeviceInfoType = "qt";

  SecureStorageBase& store() { return *store_; }

 private:
  struct HttpResult {
    int status = 0;
    QByteArray body;
  };
  QCoro::Task<HttpResult> postJson(QUrl url, QJsonObject body);
  QCoro::Task<RefreshOutcome> runRefresh();
  void sessionEnded(const char* reason);
  LoginDto baseDto() const;
  QUrl endpoint(const char* path) const;
  // isExpiredSoon for the stored access token. Every data call asks this, and the token changes
  // only when it is renewed: its "exp" claim is decoded once per token and kept beside it.
  bool accessTokenExpiresSoon(const QString& token);
  void forgetCheckedToken();

  AuthRepositoryConfig config_;
  std::shared_ptr<SecureStorageBase> store_;
  std::unique_ptr<QNetworkAccessManager> http_;
  std::shared_ptr<SharedResult<RefreshOutcome>> pendingRefresh_;
  std::function<void()> sessionEndHandler_;
  bool sessionEndTold_ = false;
  std::mutex expiryMutex_;
  std::optional<QString> checkedToken_;  // the access token whose "exp" checkedExp_ holds
  std::optional<double> checkedExp_;
};

}  // namespace velmora
