/*
 * Talks to the authentication service with JSON POST requests and keeps the tokens in secure
 * storage, under keys chosen by the configured track. `login` sends the user name and a digest of
 * the password; `confirmLogin` and `loginConfirmationBypassed` exchange a user id (and code) for
 * tokens, then store them together with the installation id. `refresh` lets concurrent callers
 * share one running `runRefresh`. `renewForCall` and `getValidAccessToken` report a refused
 * renewal through the session-end handler once per session; `saveTokens` re-arms that report.
 * Expiry checks read the token's "exp" claim, and the last access token's claim is cached under a
 * mutex until `clearTokens`.
 */
#include "core/auth/data/auth_repository.h"

#include <qcoro/qcoronetworkreply.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cmath>

#include "core/logging/app_logger.h"
#include "core/services/grpc/helper/ui_completion.h"
#include "core/services/system/secure_storage/secure_storage_base.h"
#include "core/utils/app_time.h"
#include "core/utils/server_text.h"

namespace velmora {
namespace {

// Read before every confirmation and rewritten after a successful one. Unlike the token keys, it
// is the same on every track.
const QString kInstallationIdKey = QStringLiteral("installation_id");

// The resulting text ends up in `LoginDto.message` and in the error logs.
QString exceptionText(const std::exception& e) {
  return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

// Throws for invalid JSON and for JSON that is not an object, such as an array. Callers' catch
// blocks turn this into a failure result.
QJsonObject parseAnswerObject(const QByteArray& body) {
  QJsonParseError err{};
  const auto doc = QJsonDocument::fromJson(body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    throw std::runtime_error("FormatException: answer is not a JSON object");
  }
  return doc.object();
}

}  // namespace

AuthRepository::AuthRepository(AuthRepositoryConfig config, std::shared_ptr<SecureStorageBase> store)
    : config_(std::move(config)),
      store_(std::move(store)),
      http_(std::make_unique<QNetworkAccessManager>()) {}

AuthRepository::~AuthRepository() = default;

// "dev" and "staging" read and write the same keys. Any other track, including an empty one, uses
// the plain key.
QString AuthRepository::accessTokenKey() const {
  const QString t = config_.track;
  if (t == QLatin1String("dev") || t == QLatin1String("staging")) return QStringLiteral("access_token_dev");
  if (t == QLatin1String("local")) return QStringLiteral("access_token_local");
  return QStringLiteral("access_token");
}

QString AuthRepository::refreshTokenKey() const {
  const QString t = config_.track;
  if (t == QLatin1String("dev") || t == QLatin1String("staging")) return QStringLiteral("refresh_token_dev");
  if (t == QLatin1String("local")) return QStringLiteral("refresh_token_local");
  return QStringLiteral("refresh_token");
}

// Lowercase hex MD5 of the UTF-8 bytes, always 32 characters. The service receives this digest
// rather than the typed password.
QString AuthRepository::passwordDigest(const QString& password) {
  return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Plain concatenation: every path starts with "/", so a base URL ending in "/" would give a double
// slash.
QUrl AuthRepository::endpoint(const char* path) const {
  return QUrl(config_.authBaseUrl + QString::fromLatin1(path));
}

// Fields that every request body carries. The operating system field is fixed text.
LoginDto AuthRepository::baseDto() const {
  LoginDto d;
  d.applicationInstallationVersion = config_.appVersion;
  d.applicationInstallationType = config_.installationType;
  d.deviceinfoType = QString::fromLatin1(kDeviceInfoType);
  d.deviceinfoOperatingSystem = QStringLiteral("platform");
  return d;
}

// Holding `self` keeps the repository, and with it `http_`, alive across the await.
QCoro::Task<AuthRepository::HttpResult> AuthRepository::postJson(QUrl url, QJsonObject body) {
  auto self = shared_from_this();
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // The transfer is aborted when no data moves for this many milliseconds. That leaves status 0,
  // which throws below.
  request.setTransferTimeout(config_.requestTimeoutMs);
  QNetworkReply* reply = http_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  co_await reply;
  // The reply is released with deleteLater on every exit, including the throw.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(reply,
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  HttpResult result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  // Any HTTP status, 4xx and 5xx included, is returned to the caller. Only a missing status
  // throws.
  if (result.status == 0) {
    // No HTTP answer at all: time-out, refused connection, TLS failure.
    throw std::runtime_error(("ClientException: " + reply->errorString()).toStdString());
  }
  co_return result;
}

QCoro::Task<LoginDto> AuthRepository::login(QString userName, QString password) {
  auto self = shared_from_this();
  const QUrl url = endpoint("/api/Auth/login");
  LoginDto body = baseDto();
  body.userName = userName;
  body.password = passwordDigest(password);
  password.clear();
  std::optional<QString> failure;
  try {
    const HttpResult r = co_await postJson(url, body.toJson());
    // A 401 also carries a JSON answer and is parsed like 200. A body that is not an object throws
    // into the catch below.
    if (r.status == 200 || r.status == 401) co_return LoginDto::fromJson(parseAnswerObject(r.body));
    const QString text = QStringLiteral("Login fehlgeschlagen. HTTP ") + QString::number(r.status);
    // The body can be anything a proxy or a broken service sends: shortened, and withheld when
    // it carries a token.
    const QString shownBody = loggableResponseBody(r.body);
    AppLogger::info(text, {.data = {{"status", r.status}, {"body", shownBody}, {"url", url.toString()}},
                           .source = QStringLiteral("AuthRepository/login")});
    LoginDto out;
    out.isSuccess = false;
    // For example: "Login fehlgeschlagen. HTTP 502", a newline, then the shortened body.
    out.message = text + QStringLiteral("\n") + shownBody;
    // A user id of 0 is what AuthNotifier treats as a failed sign-in.
    out.userId = 0;
    out.userName = userName;
    co_return out;
  } catch (const std::exception& e) {
    failure = exceptionText(e);
  }
  // Reached only through the catch. The user name is logged; the password is not.
  AppLogger::error(
      QStringLiteral("Login Exception"),
      {.data = {{"username", userName}, {"url", url.toString()}, {"authApiUrl", config_.authBaseUrl}},
       .source = QStringLiteral("AuthRepository/login"),
       .error = failure});
  LoginDto out;
  out.isSuccess = false;
  out.message = *failure;
  out.userName = userName;
  co_return out;
}

// Returns the parsed DTO for 200 and 401, whether it reports success or not. Any other status or
// an exception gives nullopt.
QCoro::Task<std::optional<AuthDto>> AuthRepository::confirmLogin(QString code, int64_t userId) {
  auto self = shared_from_this();
  const QUrl url = endpoint("/api/Auth/loginconfirmation");
  std::optional<QString> failure;
  try {
    const auto installationId = co_await store_->read(kInstallationIdKey);
    LoginDto body = baseDto();
    body.userId = userId;
    body.confirmationCode = code;
    body.applicationInstallationId = installationId.value_or(QString());
    AppLogger::info(QStringLiteral("Sende Login-Bestätigung"),
                    {.data = {{"userId", QVariant::fromValue<qlonglong>(userId)}, {"url", url.toString()}},
                     .source = QStringLiteral("AuthRepository")});
    const HttpResult r = co_await postJson(url, body.toJson());
    if (r.status == 200 || r.status == 401) {
      const AuthDto dto = AuthDto::fromJson(parseAnswerObject(r.body));
      if (dto.isSuccess) {
        std::optional<QString> storeFailure;
        try {
          // A storage failure is only logged. The successful DTO is still returned with its
          // tokens.
          co_await saveTokens(dto.refreshToken, dto.accessToken);
          // The installation id the service returns replaces the stored one and is sent with the
          // next confirmation.
          co_await store_->write(kInstallationIdKey, dto.applicationInstallationId);
        } catch (const std::exception& e) {
          storeFailure = exceptionText(e);
        }
        if (storeFailure) {
          AppLogger::error(QStringLiteral("Fehler beim Speichern der Tokens"),
                           {.source = QStringLiteral("AuthRepository"), .error = storeFailure});
        } else {
          AppLogger::info(QStringLiteral("Login erfolgreich – Tokens gespeichert"),
                          {.data = {{"userId", QVariant::fromValue<qlonglong>(userId)}},
                           .source = QStringLiteral("AuthRepository")});
        }
      } else {
        AppLogger::warning(QStringLiteral("Login-Bestätigung fehlgeschlagen (Code falsch?)"),
                           {.data = {{"userId", QVariant::fromValue<qlonglong>(userId)}},
                            .source = QStringLiteral("AuthRepository")});
      }
      co_return dto;
    }
    AppLogger::warning(QStringLiteral("Unbekannter Status bei Loginconfirmation"),
                       {.data = {{"status", r.status},
                                 {"body", loggableResponseBody(r.body)},
                                 {"userId", QVariant::fromValue<qlonglong>(userId)}},
                        .source = QStringLiteral("AuthRepository")});
    co_return std::nullopt;
  } catch (const std::exception& e) {
    failure = exceptionText(e);
  }
  AppLogger::error(QStringLiteral("Confirm Login Exception"),
                   {.source = QStringLiteral("AuthRepository"), .error = failure});
  co_return std::nullopt;
}

// Works like `confirmLogin` without a code. Here a storage failure is not caught separately: it
// reaches the outer catch and yields nullopt even after the service reported success.
QCoro::Task<std::optional<AuthDto>> AuthRepository::loginConfirmationBypassed(int64_t userId) {
  auto self = shared_from_this();
  const QUrl url = endpoint("/api/Auth/loginconfirmationbypassed");
  std::optional<QString> failure;
  try {
    const auto installationId = co_await store_->read(kInstallationIdKey);
    LoginDto body = baseDto();
    body.userId = userId;
    body.applicationInstallationId = installationId.value_or(QString());
    const HttpResult r = co_await postJson(url, body.toJson());
    if (r.status != 200 && r.status != 401) co_return std::nullopt;
    const AuthDto dto = AuthDto::fromJson(parseAnswerObject(r.body));
    if (dto.isSuccess) {
      co_await saveTokens(dto.refreshToken, dto.accessToken);
      co_await store_->write(kInstallationIdKey, dto.applicationInstallationId);
    }
    co_return dto;
  } catch (const std::exception& e) {
    failure = exceptionText(e);
  }
  AppLogger::error(QStringLiteral("Bypass confirmation exception"),
                   {.source = QStringLiteral("AuthRepository"), .error = failure});
  co_return std::nullopt;
}

// nullopt when nothing is stored under the key of the current track.
QCoro::Task<std::optional<QString>> AuthRepository::getAccessToken() {
  auto self = shared_from_this();
  co_return co_await store_->read(accessTokenKey());
}

QCoro::Task<std::optional<QString>> AuthRepository::getRefreshToken() {
  auto self = shared_from_this();
  co_return co_await store_->read(refreshTokenKey());
}

// The refresh token is written before the access token.
QCoro::Task<void> AuthRepository::saveTokens(QString refreshToken, QString accessToken) {
  auto self = shared_from_this();
  co_await store_->write(refreshTokenKey(), refreshToken);
  co_await store_->write(accessTokenKey(), accessToken);
  // New tokens are a new session: its end is told again.
  sessionEndTold_ = false;
}

QCoro::Task<void> AuthRepository::clearTokens() {
  auto self = shared_from_this();
  // The cache is cleared first, so a later expiry check cannot reuse the claim of a removed token.
  forgetCheckedToken();
  co_await store_->remove(refreshTokenKey());
  co_await store_->remove(accessTokenKey());
}

QCoro::Task<void> AuthRepository::logout() {
  co_await clearTokens();
}

namespace {

// The "exp" claim (seconds since the epoch, possibly with a fraction) of a JSON Web Token.
std::optional<double> expClaim(const QString& token) {
  // A JWT has exactly three dot-separated parts, and the claims sit in the middle one.
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) return std::nullopt;
  QByteArray payload = parts[1].toLatin1();
  while (payload.size() % 4 != 0) payload.append('=');  // JWT parts carry no padding
  // The part is restored to a multiple of four with "=" (for example, 10 characters gain 2). Any
  // character outside base64url aborts decoding and gives nullopt.
  const auto decoded = QByteArray::fromBase64Encoding(
      payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QJsonParseError err{};
  const auto doc = QJsonDocument::fromJson(*decoded, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const auto exp = doc.object().value(QStringLiteral("exp"));
  // "exp" must be a finite JSON number; a string or NaN counts as missing.
  if (!exp.isDouble() || !std::isfinite(exp.toDouble())) return std::nullopt;
  return exp.toDouble();
}

// True when there is no readable "exp" or the current instant lies after "exp" minus the margin.
// Compared in milliseconds: a token with 29.5 s left is inside a 30 s margin.
bool expiresWithin(const std::optional<double>& exp, int64_t marginMs) {
  // A token without a readable "exp" counts as expired.
  if (!exp) return true;
  const double expMs = *exp * 1000.0;
  // Values beyond this bound are not converted to an instant: a far-future value is never expired,
  // and a far-past value always is.
  if (expMs > 9.0e15 || expMs < -9.0e15) return expMs < 0;  // beyond any date-time
  try {
    // Example: "exp" 1000 gives 1,000,000 ms. With a 30,000 ms margin, the token counts as expired
    // once now exceeds 970,000 ms. llround rounds away fractional milliseconds.
    return AppTime::utcNow().toMSecsSinceEpoch() > static_cast<int64_t>(std::llround(expMs)) - marginMs;
  } catch (const std::exception&) {
    return true;  // no usable clock: the token counts as expired
  }
}

}  // namespace

// Whole seconds, rounded down: 1700.9 gives 1700. The same ±9e15 bound applies, here to the
// seconds value.
std::optional<int64_t> AuthRepository::expiryOf(const QString& token) {
  const auto exp = expClaim(token);
  if (!exp || *exp > 9.0e15 || *exp < -9.0e15) return std::nullopt;
  return static_cast<int64_t>(std::floor(*exp));
}

// With margin 0, a token counts as expired only once its "exp" instant has passed.
bool AuthRepository::isExpired(const QString& token) {
  return expiresWithin(expClaim(token), 0);
}

bool AuthRepository::isExpiredSoon(const QString& token) {
  return expiresWithin(expClaim(token), kRefreshMarginMs);
}

// The claim is decoded again only when the token differs from the last one checked. The mutex
// serializes access to the cache; the time comparison uses the copy outside the lock.
bool AuthRepository::accessTokenExpiresSoon(const QString& token) {
  std::optional<double> exp;
  {
    std::lock_guard lock(expiryMutex_);
    if (!checkedToken_ || *checkedToken_ != token) {
      checkedExp_ = expClaim(token);
      checkedToken_ = token;
    }
    exp = checkedExp_;
  }
  return expiresWithin(exp, kRefreshMarginMs);
}

void AuthRepository::forgetCheckedToken() {
  std::lock_guard lock(expiryMutex_);
  checkedToken_.reset();
  checkedExp_.reset();
}

// Both refused and unanswered give false here.
QCoro::Task<bool> AuthRepository::tryRefresh() {
  const RefreshOutcome outcome = co_await refresh();
  co_return outcome == RefreshOutcome::renewed;
}

QCoro::Task<AuthRepository::RefreshOutcome> AuthRepository::refresh() {
  auto self = shared_from_this();
  // A caller arriving while a refresh runs waits for that refresh's outcome instead of posting a
  // second request.
  if (pendingRefresh_) {
    auto pending = pendingRefresh_;
    co_return co_await SharedResult<RefreshOutcome>::wait(pending);
  }
  auto pending = std::make_shared<SharedResult<RefreshOutcome>>();
  pendingRefresh_ = pending;
  const RefreshOutcome outcome = co_await runRefresh();
  // Cleared before the waiters resume, so a waiter that starts a new refresh begins a fresh one
  // instead of joining the finished one.
  pendingRefresh_.reset();
  pending->complete(outcome);
  co_return outcome;
}

QCoro::Task<AuthRepository::RefreshOutcome> AuthRepository::runRefresh() {
  std::optional<QString> failure;
  try {
    const auto refreshToken = co_await getRefreshToken();
    const auto accessToken = co_await getAccessToken();
    // Nothing to renew with: signed out meanwhile, or the tokens were taken away.
    if (!refreshToken || refreshToken->isEmpty() || !accessToken) co_return RefreshOutcome::refused;
    AuthDto body;
    body.isSuccess = true;
    body.accessToken = *accessToken;
    body.refreshToken = *refreshToken;
    // Both current tokens are sent in the body.
    const HttpResult r = co_await postJson(endpoint("/api/Auth/refresh-token"), body.toJson());
    // A failing service (or a proxy in front of it) has not judged the tokens.
    if (r.status >= 500) co_return RefreshOutcome::unanswered;
    // Any other non-200 status is a refusal. For example, 401 is refused, while 503 is unanswered.
    if (r.status != 200) co_return RefreshOutcome::refused;
    const AuthDto dto = AuthDto::fromJson(parseAnswerObject(r.body));
    if (!dto.isSuccess) co_return RefreshOutcome::refused;
    co_await saveTokens(dto.refreshToken, dto.accessToken);
    co_return RefreshOutcome::renewed;
  } catch (const std::exception& e) {
    failure = exceptionText(e);
  }
  AppLogger::error(QStringLiteral("Token Refresh Exception"),
                   {.source = QStringLiteral("AuthRepository"), .error = failure});
  // Network errors, time-outs, malformed answers and storage errors count as unanswered, so they
  // never end the session.
  co_return RefreshOutcome::unanswered;
}

void AuthRepository::setSessionEndHandler(std::function<void()> handler) {
  sessionEndHandler_ = std::move(handler);
}

// Reported once per session; `saveTokens` clears the flag. The handler is called synchronously.
void AuthRepository::sessionEnded(const char* reason) {
  if (sessionEndTold_) return;
  sessionEndTold_ = true;
  AppLogger::warning(QStringLiteral("Session ended: ") + QString::fromUtf8(reason),
                     {.source = QStringLiteral("AuthRepository")});
  if (sessionEndHandler_) sessionEndHandler_();
}

// Only a refusal ends the session. An unanswered renewal just returns false.
QCoro::Task<bool> AuthRepository::renewForCall() {
  auto self = shared_from_this();
  const RefreshOutcome outcome = co_await refresh();
  if (outcome == RefreshOutcome::refused) sessionEnded("token renewal refused");
  co_return outcome == RefreshOutcome::renewed;
}

// Without a network call, a stored non-empty token with more than the margin left is returned as
// is.
QCoro::Task<QString> AuthRepository::getValidAccessToken() {
  auto self = shared_from_this();
  const auto token = co_await getAccessToken();
  if (token && !token->isEmpty() && !accessTokenExpiresSoon(*token)) co_return *token;
  const bool refreshed = co_await renewForCall();
  // Thrown both when renewal was refused and when it went unanswered; only a refusal has also
  // ended the session.
  if (!refreshed) throw AuthTokenError("Token expired and refresh failed");
  const auto renewed = co_await getAccessToken();
  // A renewal reported as successful but leaving no stored token also ends the session.
  if (!renewed || renewed->isEmpty()) {
    sessionEnded("no access token after renewal");
    throw AuthTokenError("No valid access token available");
  }
  co_return *renewed;
}

}  // namespace velmora
