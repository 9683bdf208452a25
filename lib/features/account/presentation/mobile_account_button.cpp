/*
 * Draws the narrow-layout account button from three watched providers and opens the account menu
 * in a bottom sheet. The binding calls refresh() whenever the localisations, the session's active
 * tenant id or the tenants change. refresh picks an icon while loading, an error-coloured icon on
 * failure, and otherwise a round avatar with the active tenant's initials. A click runs openSheet,
 * which builds a frameless popup holding an AccountTenantMenu along the bottom of the window. The
 * menu's close callback reaches closeSheet through a guarded pointer.
 */
#include "features/account/presentation/mobile_account_button.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/string_super_utils.h"
#include "features/account/presentation/widgets/account_tenant_menu.h"
#include "features/account/provider/account_provider.h"

namespace velmora {
namespace {

// Paints the initials centred on a 28-pixel circle in the primary container colour. The pixmap is
// allocated at size times dpr and tagged with that ratio, so at dpr 2 it holds 56 by 56 pixels yet
// lays out as 28.
QIcon initialsAvatar(const QString& initials, qreal dpr) {
  const int size = 28;
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = currentTheme().colorScheme;
  p.setPen(Qt::NoPen);
  p.setBrush(scheme.primaryContainer);
  p.drawEllipse(QRectF(0, 0, size, size));
  QFont f;
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(scheme.onPrimaryContainer);
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, initials);
  return QIcon(pixmap);
}

}  // namespace

MobileAccountButton::MobileAccountButton(platform::ProviderContainer* container, QWidget* parent)
    : QToolButton(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("mobileAccountButton"));
  if (container) platform::setProviderContainer(this, container);
  setAutoRaise(true);
  setIconSize(QSize(28, 28));
  connect(this, &QToolButton::clicked, this, [this] { openSheet(); });
  // Runs the first build, so the icon and tooltip are set without waiting for a provider change.
  binding_.rebuild();
}

void MobileAccountButton::refresh() {
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  const auto activeTenantId =
      binding_.watch(sessionManagerProvider.select([](const platform::AsyncValue<SessionModel>& session) {
        const SessionModel* value = session.valueOrNull();
        return value ? std::optional<int64_t>(value->activeTenantId) : std::nullopt;
      }));
  const auto tenants = binding_.watch(tenantsProvider);
  const ColorScheme& scheme = currentTheme().colorScheme;
  if (tenants.isLoading()) {
    setIcon(AppIcons::icon(0xE043));
    setToolTip(QString());
    return;
  }
  if (tenants.hasError()) {
    setIcon(AppIcons::icon(0xE237, scheme.error));
    setToolTip(QString());
    return;
  }
  QString name;
  const auto* list = tenants.valueOrNull();
  // The last tenant whose id matches the active id wins, and with no match the first tenant is
  // shown. Example: tenants 5 "A" and 7 "B" with active id 7 give "B"; active id 9, or no session
  // value, gives "A".
  if (list && !list->empty()) {
    name = list->front().name;
    for (const auto& tenant : *list) {
      if (activeTenantId && tenant.id == *activeTenantId) name = tenant.name;
    }
  }
  setIcon(initialsAvatar(StringSuperUtils::initials(name), devicePixelRatioF()));
  setToolTip(localizedText(*l10n, QStringLiteral("Konto / Mandant"), QStringLiteral("Account / Tenant"),
                           QStringLiteral("Compte / Entité"), QStringLiteral("Account / Mandante")));
}

void MobileAccountButton::openSheet() {
  // Only one sheet at a time: while sheet_ still points at a live sheet, a click does nothing.
  // sheet_ is a QPointer, so it turns null once the sheet deletes itself after closing.
  if (sheet_) return;
  QWidget* host = window();
  auto* sheet = new QFrame(host, Qt::Popup | Qt::FramelessWindowHint);
  sheet->setObjectName(QStringLiteral("accountSheet"));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const ColorScheme& scheme = currentTheme().colorScheme;
  sheet->setStyleSheet(QStringLiteral("#accountSheet{background:%1;border-top-left-radius:16px;"
                                      "border-top-right-radius:16px;}")
                           .arg(scheme.surfaceContainerLow.name()));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 8, 0, 16);
  column->setSpacing(0);
  auto* handle = new QFrame(sheet);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(QStringLiteral("background:rgba(0,0,0,31);border-radius:2px;"));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  // The menu's close callback may run after this button is gone; the QPointer turns that into a
  // no-op.
  QPointer<MobileAccountButton> self(this);
  column->addWidget(new AccountTenantMenu(container_, [self] {
    if (self) self->closeSheet();
  }));
  sheet->adjustSize();
  // The sheet takes the window's full width, or its own width without a window. It is placed so
  // its bottom edge meets the window's bottom, in global coordinates, because a popup is a
  // top-level window.
  const int width = host ? host->width() : sheet->width();
  sheet->resize(width, sheet->sizeHint().height());
  if (host) sheet->move(host->mapToGlobal(QPoint(0, host->height() - sheet->height())));
  sheet_ = sheet;
  sheet->show();
}

void MobileAccountButton::closeSheet() {
  // close() on the delete-on-close sheet schedules its deletion; clearing sheet_ at once lets
  // openSheet build a new sheet straight away.
  if (sheet_) sheet_->close();
  sheet_ = nullptr;
}

}  // namespace velmora
