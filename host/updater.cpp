/*
 * Reads the update feed over HTTPS and reports whether a newer version than the running one
 * exists. A check sends one GET at a time, guarded by checking_, with a timeout and a size cap.
 * The reply's finished handler parses the body with newestRelease, compares versions and passes an
 * outcome to finish. finish always emits checkFinished, then shows a non-modal message box for
 * user-asked checks, and for background checks only when a newer version exists.
 */
#include "host/updater.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmora::host {
namespace {
// A transfer that stays without data this long is aborted by Qt and then reported as failed with
// the reply's error text.
constexpr int kFeedTimeoutMs = 20000;
// A reply larger than this (4 MiB) is aborted from the progress handler, so it ends with an error
// and counts as failed.
constexpr qint64 kMaxFeedBytes = 4 * 1024 * 1024;
}  // namespace

Updater::Updater(QUrl feedUrl, QString runningVersion, QWidget* dialogParent, QObject* parent)
    : QObject(parent),
      feedUrl_(std::move(feedUrl)),
      runningVersion_(std::move(runningVersion)),
      dialogParent_(dialogParent),
      network_(new QNetworkAccessManager(this)) {}

QUrl Updater::feedUrlFor(const QString& updateHost) {
  // Only the scheme, host, port and user info of updateHost remain; any path, query or fragment it
  // carries is replaced.
  QUrl url(updateHost.trimmed());
  url.setPath(QStringLiteral("/updates/stable/appcast.xml"));
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

void Updater::checkForUpdates() { check(true); }

void Updater::checkForUpdatesInBackground() { check(false); }

void Updater::check(bool userInitiated) {
  // A second check while one is running is dropped without a signal or a dialog.
  if (checking_) return;
  // The address is checked at every call rather than at construction, so a plain HTTP or hostless
  // feed fails at once without touching the network.
  if (feedUrl_.scheme() != QLatin1String("https") || feedUrl_.host().isEmpty()) {
    finish(userInitiated, Outcome::failed, tr("The update feed must be an HTTPS address."));
    return;
  }
  checking_ = true;
  QNetworkRequest request(feedUrl_);
  request.setTransferTimeout(kFeedTimeoutMs);
  // Redirects are followed, but never from HTTPS down to HTTP.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  // Using the reply as the context ends this connection when the reply is deleted.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaxFeedBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] {
    // Deferred deletion keeps the reply readable for the rest of this handler.
    reply->deleteLater();
    // Cleared before finish so that a receiver of checkFinished can start the next check.
    checking_ = false;
    if (reply->error() != QNetworkReply::NoError) {
      finish(userInitiated, Outcome::failed, reply->errorString());
      return;
    }
    const auto release = newestRelease(reply->readAll());
    if (!release) {
      finish(userInitiated, Outcome::failed, tr("The update feed could not be read."));
    } else if (compareVersions(release->version, runningVersion_) > 0 ||
               compareVersions(release->displayVersion, runningVersion_) > 0) {
      finish(userInitiated, Outcome::newerVersion, release->displayVersion);
    } else {
      finish(userInitiated, Outcome::upToDate, runningVersion_);
    }
  });
}

void Updater::finish(bool userInitiated, Outcome outcome, const QString& detail) {
  emit checkFinished(outcome, detail);
  // Background checks show nothing on failure or when up to date; only the signal reports them.
  if (!userInitiated && outcome != Outcome::newerVersion) return;

  QString text;
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (outcome) {
    case Outcome::newerVersion:
      text = tr("Version %1 of Velmora Duza is available. Please install it from your usual software source.")
                 .arg(detail);
      break;
    case Outcome::upToDate:
      text = tr("Velmora Duza %1 is up to date.").arg(detail);
      break;
    case Outcome::failed:
      icon = QMessageBox::Warning;
      text = tr("Checking for updates failed: %1").arg(detail);
      break;
  }
  // Shown without a nested event loop: the window stays responsive behind it.
  auto* box = new QMessageBox(icon, tr("Software update"), text, QMessageBox::Ok, dialogParent_);
  // The box frees itself when closed; if the parent window is gone, the QPointer is null and the
  // box opens as its own top-level window.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace velmora::host
