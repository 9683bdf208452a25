/*
 * Builds the settings slide-in: a child of the window that covers it completely, paints a dimmed
 * barrier and holds the settings panel against the window's right edge. An event filter on the
 * window re-places it after every resize. Escape and clicks beside the panel go through
 * closeAsked, which hands the decision to leaveFormsThen before calling close(). The panel's own
 * close request calls close() one event-loop turn later. close() and the destructor share
 * closing_, so onClosed runs once, whichever of the two comes first.
 */
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "platform/state/provider_container.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/theme/app_theme.h"

namespace velmora {

KeySettingsSlideIn::KeySettingsSlideIn(QWidget* window, platform::ProviderContainer& providers,
                                       int64_t tenantId, std::function<void()> onClosed)
    : QWidget(window), onClosed_(std::move(onClosed)) {
  setObjectName(QStringLiteral("keyManagementSettingsSlideIn"));
  const AppLocalizations& l10n = *providers.read(appLocalizationsProvider);
  setAccessibleName(localizedText(l10n, "Einstellungen", "Settings", "Paramètres", "Impostazioni"));
  // Strong focus lets the slide-in take the focus at the end of the constructor, so Escape reaches
  // keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("keyManagementSettingsSheet"));
  panel_->setAutoFillBackground(true);
  QPalette palette = panel_->palette();
  palette.setColor(QPalette::Window, currentTheme().colorScheme.surface);
  panel_->setPalette(palette);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  // The panel keeps the callback past this constructor; the QPointer lets it see whether the
  // slide-in still exists.
  QPointer<KeySettingsSlideIn> self(this);
  column->addWidget(new KeyManagementSettingsPanel(
      providers, tenantId,
      [self] {
        // The panel may ask from inside its own handler: close after it returns.
        QTimer::singleShot(0, self, [self] {
          if (self) self->close();
        });
      },
      panel_));
  // The window's resize events arrive in eventFilter, which keeps the barrier and panel sized to
  // the window.
  window->installEventFilter(this);
  place();
  show();
  raise();
  setFocus(Qt::PopupFocusReason);
}

KeySettingsSlideIn::~KeySettingsSlideIn() {
  // Covers deletion without close(), for example together with the window; after close() the flag
  // skips a second call.
  if (!closing_ && onClosed_) onClosed_();
}

int KeySettingsSlideIn::panelWidthFor(int windowWidth, bool mobile) {
  // Examples: a 1000 px desktop window gives 350; 600 px gives 210, clamped up to 280; 2000 px
  // gives 700, clamped down to 460; a 400 px phone gives 360.
  const int width = static_cast<int>(windowWidth * (mobile ? 0.9 : 0.35));
  return std::clamp(width, 280, 460);
}

void KeySettingsSlideIn::close() {
  // Repeated requests, such as Escape and a click in quick succession, return here.
  if (closing_) return;
  closing_ = true;
  hide();
  if (onClosed_) onClosed_();
  // Deferred deletion keeps the object alive while a caller further up the stack still uses it.
  deleteLater();
}

void KeySettingsSlideIn::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  setGeometry(host->rect());
  // The mobile form is never chosen here, so the panel always takes 35 % of the window, within
  // 280..460.
  const int width = panelWidthFor(host->width(), false);
  panel_->setGeometry(host->width() - width, 0, width, host->height());
}

bool KeySettingsSlideIn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void KeySettingsSlideIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // 255 × 0.35 = 89.25, truncated to an alpha of 89.
  painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * 0.35)));
}

void KeySettingsSlideIn::mousePressEvent(QMouseEvent* event) {
  // The panel is a child of this widget, so its geometry and the event position share one
  // coordinate system.
  if (!panel_->geometry().contains(event->position().toPoint())) {
    closeAsked();
    return;
  }
  QWidget::mousePressEvent(event);
}

void KeySettingsSlideIn::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    closeAsked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void KeySettingsSlideIn::closeAsked() {
  // What was entered in the panel goes only when the user agrees.
  const QPointer<KeySettingsSlideIn> self(this);
  // LeavingForms::inside is passed with the panel as the widget whose forms are checked.
  leaveFormsThen(
      panel_,
      [self] {
        if (self) self->close();
      },
      {}, LeavingForms::inside);
}

}  // namespace velmora
