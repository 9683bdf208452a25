#include "testing/fake_backend/detail_page_service.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <stdexcept>

#include "testing/fake_backend/backend_core.h"

namespace velmora::fake {
namespace {

// The links' hosts lie below this domain, which is kept for examples and never resolves anywhere.
constexpr char kLinkDomain[] = "example.org";

// Deleters let unique_ptr free the OpenSSL key and certificate on every path, including when check
// throws midway.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// Each OpenSSL step is checked at once; the first failure throws with the step's name.
void check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("fake backend: cannot make the detail pages' certificate: ") + what);
}

// A self-signed certificate for the links' domain and 127.0.0.1, valid for a week from an hour ago.
Certificate selfSigned(EVP_PKEY* key) {
  Certificate certificate(X509_new());
  check(certificate != nullptr, "no certificate");
  X509* cert = certificate.get();
  // Version value 2 means X.509 v3, which the alternative-name extension below needs.
  check(X509_set_version(cert, 2) == 1, "version");
  unsigned char serial[8];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // Clearing the top bit keeps the random serial a positive DER integer.
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  check(number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)), "serial");
  BN_free(number);
  check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) &&
            X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400),
        "validity");
  check(X509_set_pubkey(cert, key) == 1, "key");
  X509_NAME* name = X509_get_subject_name(cert);
  const std::string commonName = std::string("*.") + kLinkDomain;
  check(
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
      "name");
  // The issuer is the subject itself, which makes the certificate self-signed.
  check(X509_set_issuer_name(cert, name) == 1, "issuer");
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate serves as both issuer and subject for the extension context.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  // Both the wildcard and the bare domain are named, since a wildcard matches only one label in
  // front of the domain.
  const std::string names = "DNS:*." + std::string(kLinkDomain) + ",DNS:" + kLinkDomain + ",IP:127.0.0.1";
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, names.c_str());
  check(extension != nullptr, "alternative names");
  // The result is held until after the free, so the extension is released whether or not adding it
  // worked.
  const int added = X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
  check(added == 1, "alternative names");
  check(X509_sign(cert, key, EVP_sha256()) > 0, "signature");
  return certificate;
}

// Base64 of the SHA-256 of the key's SubjectPublicKeyInfo, as Chromium names a key.
QString pinOf(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  // With a null output pointer, i2d_PUBKEY allocates the DER buffer, which is freed right after
  // hashing.
  const int length = i2d_PUBKEY(key, &der);
  check(length > 0, "key encoding");
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(der, static_cast<size_t>(length), digest);
  OPENSSL_free(der);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toBase64());
}

// The appointment whose detail link is `link`, over every tenant.
std::optional<QJsonObject> appointmentWithLink(const DataStore& store, const QString& link) {
  const QUrl wanted(link);
  std::vector<int> tenants = store.tenantIds();
  // Tenant 0 is searched first; each tenant's records also include the shared ones, so the first
  // match wins.
  tenants.insert(tenants.begin(), 0);
  for (const int tenant : tenants) {
    for (const QJsonValue& value : store.records(tenant, QStringLiteral("appointments"))) {
      const QJsonObject record = value.toObject();
      const QUrl own(record.value(QStringLiteral("detailLink")).toString().trimmed());
      // A match needs the https scheme and the same host, each compared without case, and the same
      // path; port and query are ignored.
      if (own.isValid() && own.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
          own.host().compare(wanted.host(), Qt::CaseInsensitive) == 0 && own.path() == wanted.path())
        return record;
    }
  }
  return std::nullopt;
}

QString pageOf(const QJsonObject& appointment) {
  // A page of its own (a test's page that moves on by itself, say) is served as it is.
  if (const QJsonValue own = appointment.value(QStringLiteral("detailPageHtml")); own.isString())
    return own.toString();
  const QString name = appointment.value(QStringLiteral("name")).toString();
  QString colour = appointment.value(QStringLiteral("colorHex")).toString();
  // Anything other than a #RRGGBB value falls back to a fixed grey, which also keeps the colour
  // from breaking out of the style sheet.
  if (!QRegularExpression(QStringLiteral("^#[0-9A-Fa-f]{6}$")).match(colour).hasMatch())
    colour = QStringLiteral("#607D8B");
  const QTimeZone zone("Europe/Zurich");
  const QLocale german(QLocale::German, QLocale::Switzerland);
  // Times are epoch milliseconds shown in the parish zone; a missing value reads as 0, the epoch.
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(
      appointment.value(QStringLiteral("startTime")).toVariant().toLongLong(), zone);
  const QDateTime end = QDateTime::fromMSecsSinceEpoch(
      appointment.value(QStringLiteral("endTime")).toVariant().toLongLong(), zone);
  const QString when = german.toString(start, QStringLiteral("dddd, d. MMMM yyyy, HH:mm")) +
                       QStringLiteral("–") + german.toString(end, QStringLiteral("HH:mm"));
  // Written as six zero-padded lowercase hex digits; for example, 0xFF would become "#0000ff".
  const QString ground = QStringLiteral("#%1").arg(DetailPageService::kGround, 6, 16, QLatin1Char('0'));
  // Name, time and description are HTML-escaped; the two colours are generated or matched against
  // the pattern above.
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>"
             "<style>html,body{margin:0;height:100%;background:%2;color:#fff;font-family:sans-serif}"
             "header{height:12px;background:%3}main{padding:24px 32px}</style></head>"
             "<body><header></header><main><h1>%1</h1><p>%4</p><p>%5</p></main></body></html>\n")
      .arg(name.toHtmlEscaped(), ground, colour, when.toHtmlEscaped(),
           appointment.value(QStringLiteral("description")).toString().toHtmlEscaped());
}

}  // namespace

DetailPageService::DetailPageService(BackendCore& core) : core_(core) {
  // A new key per instance, so the pin differs on every run and must be read from engineFlags each
  // time.
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "no key");
  const Certificate certificate = selfSigned(key.get());
  keyPin_ = pinOf(key.get());
  // The server takes its own references to both.
  auto server = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
  check(server->is_valid(), "the TLS context refused them");
  endpoint_ = std::make_unique<HttpEndpoint>(core, std::move(server));
  endpoint_->get("/.*", [this](const httplib::Request& request, httplib::Response& response) {
    // The host as the link names it (the engine reaches it by its name, without a port).
    std::string host = request.get_header_value("Host");
    // The port is cut off because stored links name the host without one.
    if (const auto colon = host.find(':'); colon != std::string::npos) host.resize(colon);
    const QString link =
        QStringLiteral("https://") + QString::fromStdString(host) + QString::fromStdString(request.path);
    const std::optional<QJsonObject> appointment = appointmentWithLink(core_.store, link);
    // No appointment carries this link, so a short 404 page is sent instead.
    if (!appointment) {
      response.status = 404;
      response.set_content(
          "<!DOCTYPE html><title>Nicht gefunden</title><p>Kein Termin unter diesem Link.</p>",
          "text/html; charset=utf-8");
      return;
    }
    response.status = 200;
    response.set_content(pageOf(*appointment).toStdString(), "text/html; charset=utf-8");
  });
}

DetailPageService::~DetailPageService() = default;

int DetailPageService::start(int port) {
  return endpoint_->start(port);
}

QString DetailPageService::engineFlags() const {
  // Before a successful start there is no port to map, and no switches are returned.
  if (port() <= 0) return {};
  // Every subdomain of the link domain is mapped to this server, and the engine accepts the
  // self-signed certificate because its key matches the pin.
  return QStringLiteral(
             "--host-resolver-rules=\"MAP *.%1 127.0.0.1:%2\" --ignore-certificate-errors-spki-list=%3")
      .arg(QString::fromLatin1(kLinkDomain))
      .arg(port())
      .arg(keyPin_);
}

}  // namespace velmora::fake
