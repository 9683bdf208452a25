#include "modules/events/presentation/appointment_input/appointment_detail_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "modules/events/state/appointment_input_state.h"
#include "modules/events/state/appointment_input_texts.h"
#include "platform/widgets/embedded_web_view.h"
#include "shared/components/app_buttons.h"

namespace velmora {

namespace texts = appointment_input_texts;

AppointmentDetailTab::AppointmentDetailTab(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);
  messagePage_ = new QWidget(pages_);
  auto* messageLayout = new QVBoxLayout(messagePage_);
  message_ = new QLabel(messagePage_);
  message_->setObjectName(QStringLiteral("appointmentDetailMessage"));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  retry_ = createTonalButton(QString(), messagePage_);
  retry_->setObjectName(QStringLiteral("appointmentDetailRetry"));
  connect(retry_, &QPushButton::clicked, this, &AppointmentDetailTab::retryRequested);
  messageLayout->addStretch();
  messageLayout->addWidget(message_);
  messageLayout->addWidget(retry_, 0, Qt::AlignHCenter);
  messageLayout->addStretch();
  pages_->addWidget(messagePage_);
}

QString AppointmentDetailTab::messageText() const {
  return pages_->currentWidget() == messagePage_ ? message_->text() : QString();
}

void AppointmentDetailTab::showMessage(const QString& text, bool withRetry, const AppLocalizations& l10n) {
  message_->setText(text);
  retry_->setText(texts::retryLabel(l10n));
  retry_->setVisible(withRetry);
  pages_->setCurrentWidget(messagePage_);
}

void AppointmentDetailTab::showLinkFailed(const AppLocalizations& l10n) {
  loaded_.reset();
  showMessage(texts::linkFailed(l10n), true, l10n);
}

void AppointmentDetailTab::showLink(const std::optional<QString>& link, const AppLocalizations& l10n) {
  l10n_ = &l10n;
  if (!link || link->trimmed().isEmpty()) {
    showMessage(texts::noWebLink(l10n), false, l10n);
    return;
  }
  const std::optional<QUrl> url = appointmentDetailUrl(*link);
  if (!url) {
    showLinkFailed(l10n);
    return;
  }
  if (!view_ && !engineFailed_) {
    view_ = platform::createEmbeddedWebView(pages_);
    if (view_) {
      pages_->addWidget(view_);
      connect(view_, &platform::EmbeddedWebView::loadFinished, this, [this](bool ok) {
        if (!ok && l10n_ && !engineFailed_) showLinkFailed(*l10n_);
      });
      connect(view_, &platform::EmbeddedWebView::engineFailed, this, [this] {
        // An engine that could not start here will not start on the next try either.
        engineFailed_ = true;
        loaded_.reset();
        if (view_) view_->deleteLater();
        view_ = nullptr;
        if (l10n_) showMessage(texts::detailNotSupported(*l10n_), false, *l10n_);
      });
    }
  }
  if (!view_) {
    showMessage(texts::detailNotSupported(l10n), false, l10n);
    return;
  }
  pages_->setCurrentWidget(view_);
  if (loaded_ != url) {
    loaded_ = url;
    view_->load(*url);
  }
}

}  // namespace velmora
