#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "platform/widgets/embedded_web_view.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

class AppLocalizations;

// The appointment's web detail page in an embedded web view, or a text saying why there is none.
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

 private:
  void showMessage(const QString& text, bool withRetry, const AppLocalizations& l10n);

  QStackedWidget* pages_ = nullptr;
  QWidget* messagePage_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* retry_ = nullptr;
  QPointer<platform::EmbeddedWebView> view_;
  std::optional<QUrl> loaded_;
  const AppLocalizations* l10n_ = nullptr;
  bool engineFailed_ = false;  // the engine stopped here: no new view
};

}  // namespace velmora
