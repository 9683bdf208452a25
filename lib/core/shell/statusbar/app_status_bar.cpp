/*
 * Draws the application's bottom band with the active tenant's name, the live stream's connection
 * state as a coloured dot with a label, and the application version. Provider listeners keep the
 * flags for heartbeat blinking and for a backend that answered after an outage, and each change
 * ends in `refresh()`. `refresh()` merges the stream status with the outage state, maps the result
 * to a text and colour through `connectionLook()`, and sets the labels and icons again.
 * `paintEvent()` fills the band in the theme's colours.
 */
#include "core/shell/statusbar/app_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "core/providers/app_info_provider.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/grpc/providers/connection_outage_provider.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "features/account/provider/account_provider.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

AppStatusBar::AppStatusBar(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      binding_(
          this, [this] { refresh(); }, container) {
  // Named so that style sheets and tests can find the band.
  setObjectName(QStringLiteral("appStatusBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 1, 10, 0);
  row->setSpacing(0);
  tenantIcon_ = new QLabel(this);
  tenant_ = new QLabel(this);
  // Plain text only: tenant names come from the server and must not be read as rich text.
  tenant_->setTextFormat(Qt::PlainText);
  dot_ = new QLabel(this);
  status_ = new QLabel(this);
  infoIcon_ = new QLabel(this);
  version_ = new QLabel(this);
  for (QLabel* text : {tenant_, status_, version_}) {
    QFont f = text->font();
    f.setPixelSize(12);
    text->setFont(f);
  }
  row->addWidget(tenantIcon_);
  row->addSpacing(5);
  row->addWidget(tenant_);
  row->addSpacing(20);
  row->addWidget(dot_);
  row->addSpacing(6);
  row->addWidget(status_);
  row->addStretch(1);
  row->addWidget(infoIcon_);
  row->addSpacing(5);
  row->addWidget(version_);

  // Single shot, restarted by each heartbeat: steady heartbeats keep the dot lit, and it returns
  // to its plain shade one `kBlink` after the last one.
  blinkTimer_ = new QTimer(this);
  blinkTimer_->setSingleShot(true);
  blinkTimer_->setInterval(kBlink);
  connect(blinkTimer_, &QTimer::timeout, this, [this] {
    blinking_ = false;
    refresh();
  });
  binding_.listen(gatewayHeartbeatProvider,
                  [this](const platform::AsyncValue<int64_t>*, const platform::AsyncValue<int64_t>& next) {
                    // Only a settled value counts as a heartbeat; loading and error states do not
                    // make the dot blink.
                    if (next.hasValue() && !next.isLoading()) onHeartbeat();
                  });
  binding_.listen(connectionOutageProvider, [this](const std::optional<ConnectionOutage>* previous,
                                                   const std::optional<ConnectionOutage>& next) {
    // True only on the change from an outage to none, e.g. previous = outage, next = nullopt; any
    // new outage or any other change sets it back to false.
    answeredAfterOutage_ = !next && previous && previous->has_value();
    refresh();
  });
  binding_.listen(gatewayStatusProvider, [this](const platform::AsyncValue<GatewayConnectionStatus>*,
                                                const platform::AsyncValue<GatewayConnectionStatus>& next) {
    // What the stream says counts again once it is connected: its attempts to come back that
    // fail meanwhile do not undo an answered call (a call that fails does, as a new outage).
    const auto* status = next.valueOrNull();
    if (answeredAfterOutage_ && !next.hasError() && status && *status == GatewayConnectionStatus::connected) {
      answeredAfterOutage_ = false;
      refresh();
    }
  });
  // A theme change rebuilds the binding, whose callback is `refresh()`, so colours and icons
  // follow the new scheme; the call below builds the first state.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { binding_.rebuild(); });
  binding_.rebuild();
}

AppStatusBar::ConnectionLook AppStatusBar::connectionLook(
    const platform::AsyncValue<GatewayConnectionStatus>& status, bool blinking, Brightness brightness,
    const AppLocalizations* l10n) {
  // Without localisations the German text is used.
  const auto text = [l10n](const char* de, const char* en, const char* fr, const char* it) {
    return l10n ? localizedText(*l10n, de, en, fr, it) : QString::fromUtf8(de);
  };
  // The dark theme's band is light blue: the bright accents would vanish on it, so the dot takes
  // the deep shades of the same hues there (at least 3:1 against the band).
  const bool dark = brightness == Brightness::dark;
  const ConnectionLook connecting{text("Verbinde …", "Connecting …", "Connexion …", "Connessione …"),
                                  dark ? QColor(0x9A4A00) : QColor(0xFFAB40)};
  const ConnectionLook offline{text("Offline", "Offline", "Hors ligne", "Offline"),
                               dark ? QColor(0xB71C1C) : QColor(0xFF5252)};
  // Order matters: an error wins over a value, and loading or no value yet both show "connecting".
  if (status.hasError()) return offline;
  if (status.isLoading() || !status.hasValue()) return connecting;
  switch (*status.valueOrNull()) {
    case GatewayConnectionStatus::connecting:
      return connecting;
    case GatewayConnectionStatus::connected: {
      const QString connected = text("Verbunden", "Connected", "Connecté", "Connesso");
      // While blinking the dot takes the second shade of the same hue for one `kBlink`.
      if (dark) return {connected, blinking ? QColor(0x33691E) : QColor(0x1B5E20)};
      return {connected, blinking ? QColor(0xB2FF59) : QColor(0x69F0AE)};
    }
    case GatewayConnectionStatus::offline:
      return offline;
  }
  return offline;
}

QString AppStatusBar::tenantLabel(const platform::AsyncValue<std::vector<TenantModel>>& tenants,
                                  std::optional<int64_t> activeTenantId) {
  // With the list loaded, an active id not in it still gives "Pfarrei <id>"; while loading or on
  // error only the id is used, e.g. id 7 gives "Pfarrei 7".
  if (tenants.kind() == platform::AsyncValue<std::vector<TenantModel>>::Kind::data) {
    for (const auto& tenant : *tenants.valueOrNull())
      if (activeTenantId && tenant.id == *activeTenantId) return tenant.name;
    return QStringLiteral("Pfarrei ") + (activeTenantId ? QString::number(*activeTenantId) : QString());
  }
  if (!activeTenantId) return QStringLiteral("Keine Pfarrei");
  return QStringLiteral("Pfarrei ") + QString::number(*activeTenantId);
}

void AppStatusBar::onHeartbeat() {
  blinking_ = true;
  blinkTimer_->start();
  refresh();
}

void AppStatusBar::refresh() {
  const AppTheme& theme = currentTheme();
  const QColor onPrimary = theme.colorScheme.onPrimary;
  const auto session = binding_.watch(sessionManagerProvider);
  std::optional<int64_t> tenant;
  // A session in error counts as having no tenant, even if it still holds an older value.
  if (const auto* value = session.valueOrNull(); value && !session.hasError()) tenant = value->activeTenantId;
  tenant_->setText(shownServerText(tenantLabel(binding_.watch(tenantsProvider), tenant)));

  auto status = binding_.watch(gatewayStatusProvider);
  // An answered call overrides both the stream status and any outage until the stream reports
  // connected again.
  if (answeredAfterOutage_)
    status = platform::AsyncValue<GatewayConnectionStatus>::data(GatewayConnectionStatus::connected);
  // A call that found the backend unreachable says more than a live stream still open.
  else if (binding_.read(connectionOutageProvider))
    status = platform::AsyncValue<GatewayConnectionStatus>::data(GatewayConnectionStatus::offline);
  const ConnectionLook look =
      connectionLook(status, blinking_, theme.brightness(), binding_.watch(appLocalizationsProvider));
  status_->setText(look.text);
  dotColor_ = look.color;
  // The icons are drawn for the screen's pixel ratio so they stay sharp on high-density displays.
  const qreal ratio = devicePixelRatioF();
  dot_->setPixmap(AppIcons::pixmap(0xE163, 10, look.color, ratio));
  tenantIcon_->setPixmap(AppIcons::pixmap(0xEE32, 15, onPrimary, ratio));
  infoIcon_->setPixmap(AppIcons::pixmap(0xE33D, 15, onPrimary, ratio));

  const auto version = binding_.watch(appVersionLabelProvider);
  // The version label stays empty until the version is known.
  version_->setText(version.hasValue() ? *version.valueOrNull() : QString());
  // A style sheet of their own: the application's sheet is set again on every theme change and
  // would hand the labels back the application palette.
  const QString textColour = QStringLiteral("color: %1;").arg(onPrimary.name());
  for (QLabel* text : {tenant_, status_, version_}) text->setStyleSheet(textColour);
  update();
}

void AppStatusBar::paintEvent(QPaintEvent*) {
  const AppTheme& theme = currentTheme();
  QPainter painter(this);
  // The band is filled in the primary colour and topped with a one-pixel line of the outline
  // variant at half opacity.
  painter.fillRect(rect(), theme.colorScheme.primary);
  QColor border = theme.colorScheme.outlineVariant;
  border.setAlphaF(0.5);
  painter.fillRect(QRect(0, 0, width(), 1), border);
}

}  // namespace velmora
