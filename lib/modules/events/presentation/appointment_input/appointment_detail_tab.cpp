/*
 * Shows an appointment's web detail page inside the appointment editor, or a message or a retry
 * panel in its place. All three pages share one stacked widget. The message label and the failure
 * panel exist from construction. The embedded web view is made on first use and only while the tab
 * is visible, so a hidden tab keeps its address in waiting_ until showEvent. A link clicked in the
 * page leads to a confirmation before the browser opens it, and a refused link leads to a notice.
 * asking_ lets only one such dialog be open at a time.
 */
#include "modules/events/presentation/appointment_input/appointment_detail_tab.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "core/services/system/browser_link_opener.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/events/state/appointment_input_state.h"
#include "modules/events/state/appointment_input_texts.h"
#include "platform/widgets/embedded_web_view.h"
#include "shared/dialogs/confirmation_dialog.h"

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
  messageLayout->addStretch();
  messageLayout->addWidget(message_);
  messageLayout->addStretch();
  pages_->addWidget(messagePage_);
  failure_ = new LoadFailurePanel(pages_);
  failure_->setObjectName(QStringLiteral("appointmentDetailFailure"));
  connect(failure_, &LoadFailurePanel::retryRequested, this, &AppointmentDetailTab::retryRequested);
  pages_->addWidget(failure_);
}

// Returns an empty string while the web view is the current page.
QString AppointmentDetailTab::messageText() const {
  if (pages_->currentWidget() == failure_) return failure_->message();
  return pages_->currentWidget() == messagePage_ ? message_->text() : QString();
}

void AppointmentDetailTab::showMessage(const QString& text) {
  message_->setText(text);
  pages_->setCurrentWidget(messagePage_);
}

void AppointmentDetailTab::showLinkFailed(const AppLocalizations& l10n) {
  // Forgetting the loaded address makes the next showPage load it again, even when the retry asks
  // for the same address.
  loaded_.reset();
  failure_->setTexts(texts::linkFailed(l10n), texts::retryLabel(l10n));
  pages_->setCurrentWidget(failure_);
}

void AppointmentDetailTab::showLink(const std::optional<QString>& link, const AppLocalizations& l10n) {
  l10n_ = &l10n;
  // A newer call drops any address still waiting, so showEvent opens only the latest one.
  waiting_.reset();
  if (!link || link->trimmed().isEmpty()) {
    showMessage(texts::noWebLink(l10n));
    return;
  }
  const std::optional<QUrl> url = appointmentDetailUrl(*link);
  if (!url) {
    showLinkFailed(l10n);
    return;
  }
  // The engine starts only for a page the user looks at.
  if (!view_ && !isVisible()) {
    waiting_ = url;
    return;
  }
  showPage(*url, l10n);
}

void AppointmentDetailTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // waiting_ is emptied before showPage runs, so a later show does not load the same address
  // again.
  if (waiting_ && l10n_) showPage(*std::exchange(waiting_, std::nullopt), *l10n_);
}

void AppointmentDetailTab::showPage(const QUrl& url, const AppLocalizations& l10n) {
  // The view is created once and kept. Once engineFailed_ is set, showPage goes straight to the
  // not-supported message.
  if (!view_ && !engineFailed_) {
    view_ = platform::createEmbeddedWebView(pages_);
    if (view_) {
      pages_->addWidget(view_);
      connect(view_, &platform::EmbeddedWebView::loadFinished, this, [this](bool ok) {
        // A failed load shows the retry panel. This does not happen after the engine itself
        // failed, because its message has already replaced the page.
        if (!ok && l10n_ && !engineFailed_) showLinkFailed(*l10n_);
      });
      connect(view_, &platform::EmbeddedWebView::engineFailed, this, [this] {
        // An engine that could not start here will not start on the next try either.
        engineFailed_ = true;
        loaded_.reset();
        if (view_) view_->deleteLater();
        view_ = nullptr;
        if (l10n_) showMessage(texts::detailNotSupported(*l10n_));
      });
      connect(view_, &platform::EmbeddedWebView::linkOpenRequested, this, &AppointmentDetailTab::offerLink);
      connect(view_, &platform::EmbeddedWebView::linkRefused, this, [this](const QUrl& url) {
        auto task = sayRefused(url);
        (void)task;
      });
    }
  }
  if (!view_) {
    showMessage(texts::detailNotSupported(l10n));
    return;
  }
  pages_->setCurrentWidget(view_);
  // Showing the same address again switches to the view without reloading it.
  if (loaded_ != url) {
    loaded_ = url;
    view_->load(url);
  }
}

QCoro::Task<void> AppointmentDetailTab::askToOpen(QUrl url) {
  // While a dialog is open, further link requests are dropped rather than queued.
  if (asking_ || !l10n_) co_return;
  asking_ = true;
  // The tab can be destroyed while the dialog waits. The QPointer guards the reset of asking_, and
  // the url, taken by value, still opens.
  const QPointer<AppointmentDetailTab> self(this);
  const AppLocalizations& l10n = *l10n_;
  const QString title = texts::openLinkTitle(l10n);
  // The page chose the address: shown cut to a length a message can lay out.
  const QString message = texts::openLinkMessage(l10n, shortenedText(url.toDisplayString(), kShownServerTextLimit));
  const QString cancel = texts::cancelLabel(l10n);
  const QString confirm = texts::openLinkLabel(l10n);
  auto question = showConfirmationDialog(this, title, message, cancel, confirm);
  const bool open = co_await std::move(question);
  if (self) self->asking_ = false;
  if (open) BrowserLinkOpener::open(url);
}

QCoro::Task<void> AppointmentDetailTab::sayRefused(QUrl url) {
  if (asking_ || !l10n_) co_return;
  asking_ = true;
  const QPointer<AppointmentDetailTab> self(this);
  const AppLocalizations& l10n = *l10n_;
  const QString title = texts::refusedLinkTitle(l10n);
  const QString message =
      texts::refusedLinkMessage(l10n, shortenedText(url.toDisplayString(), kShownServerTextLimit));
  const QString ok = texts::okLabel(l10n);
  auto told = showMessageDialog(this, title, message, ok);
  co_await std::move(told);
  if (self) self->asking_ = false;
}

void AppointmentDetailTab::offerLink(const QUrl& url) {
  auto task = askToOpen(url);
  (void)task;
}

}  // namespace velmora
