#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "host/appcast.h"
#include "host/update_controller.h"

class QNetworkAccessManager;
class QWidget;

namespace velmora::host {

// Reads the appcast feed over HTTPS and tells the user when a newer version exists. It never
// downloads or runs an installer: installing is left to the user.
class Updater final : public QObject, public UpdateController {
  Q_OBJECT

 public:
  enum class Outcome { newerVersion, upToDate, failed };

  Updater(QUrl feedUrl, QString runningVersion, QWidget* dialogParent, QObject* parent = nullptr);

  // The feed on the update host: "/updates/stable/appcast.xml", the same for every track.
  static QUrl feedUrlFor(const QString& updateHost);

  void checkForUpdates() override;
  void checkForUpdatesInBackground() override;

  const QUrl& feedUrl() const { return feedUrl_; }

 signals:
  void checkFinished(velmora::host::Updater::Outcome outcome, const QString& detail);

 private:
  void check(bool userInitiated);
  void finish(bool userInitiated, Outcome outcome, const QString& detail);

  QUrl feedUrl_;
  QString runningVersion_;
  QPointer<QWidget> dialogParent_;
  QNetworkAccessManager* network_;
  bool checking_ = false;
};

}  // namespace velmora::host
