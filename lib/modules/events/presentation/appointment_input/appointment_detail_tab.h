#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <qcorotask.h>

#include "platform/widgets/embedded_web_view.h"

class QLabel;
class QStackedWidget;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

// The appointment's web detail page in an embedded web view, or a text saying why there is none
// (when its link could not be loaded, that with a button to load it again).
// The view (and the engine behind it) is made the first time the tab shows with a link and kept
// until the tab goes with its editor. A link the user clicks to another site opens in the user's
// browser after a question; one to an address that opens nowhere (mail, files) says so.
class AppointmentDetailTab : public QWidget {
  Q_OBJECT
 public:
  explicit AppointmentDetailTab(QWidget* parent = nullptr);

  // The link as the backend gave it (none while it loads or when there is none).
  void showLink(const std::optional<QString>& link, const AppLocalizations& l10n);
  void showLinkFailed(const AppLocalizations& l10n);
  // Whether a web view was created (an engine runs here).
  bool hasWebView() const { return view_ != nullptr; }
  QString messageText() const;

 signals:
  void retryRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showMessage(const QString& text);
  // Shows the link's page in the view, made now if there is none yet.
  void showPage(const QUrl& url, const AppLocalizations& l10n);
  void offerLink(const QUrl& url);
  QCoro::Task<void> askToOpen(QUrl url);
  QCoro::Task<void> sayRefused(QUrl url);

  QStackedWidget* pages_ = nullptr;
  QWidget* messagePage_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;  // the link could not be loaded or opened
  QPointer<platform::EmbeddedWebView> view_;
  std::optional<QUrl> loaded_;
  std::optional<QUrl> waiting_;  // the link to show once the tab shows
  const AppLocalizations* l10n_ = nullptr;
  bool engineFailed_ = false;  // the engine stopped here: no new view
  bool asking_ = false;        // a question about a clicked link is open
};

}  // namespace velmora
