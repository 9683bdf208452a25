#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QWidget>

#include "core/services/grpc/services/live_stream_transport.h"
#include "features/account/domain/models/tenant_model.h"
#include "platform/state/async_value.h"
#include "platform/state/consumer_binding.h"
#include "shared/theme/color_schemes.h"

class QLabel;
class QTimer;

namespace velmora {

class AppLocalizations;

// The band at the bottom of the signed-in window: tenant, connection state with the heartbeat
// blink, and the version.
class AppStatusBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 28;
  static constexpr std::chrono::milliseconds kBlink{180};

  explicit AppStatusBar(platform::ProviderContainer* container, QWidget* parent = nullptr);

  struct ConnectionLook {
    QString text;
    QColor color;
    bool operator==(const ConnectionLook&) const = default;
  };
  // The status text in the language of `l10n` (German without one) and the dot's colour for the
  // band of the theme with that brightness.
  static ConnectionLook connectionLook(const platform::AsyncValue<GatewayConnectionStatus>& status,
                                       bool blinking, Brightness brightness = Brightness::light,
                                       const AppLocalizations* l10n = nullptr);
  // The tenant label from the tenant list and the active tenant.
  static QString tenantLabel(const platform::AsyncValue<std::vector<TenantModel>>& tenants,
                             std::optional<int64_t> activeTenantId);

  bool isBlinking() const { return blinking_; }
  QLabel* tenantText() const { return tenant_; }
  QLabel* statusText() const { return status_; }
  QLabel* versionText() const { return version_; }
  QColor dotColor() const { return dotColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void onHeartbeat();

  QLabel* tenantIcon_ = nullptr;
  QLabel* tenant_ = nullptr;
  QLabel* dot_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* infoIcon_ = nullptr;
  QLabel* version_ = nullptr;
  QTimer* blinkTimer_ = nullptr;
  bool blinking_ = false;
  // A call was answered after an outage while the live stream had not reconnected yet: the
  // backend is reachable again, whatever the stream says until it is connected.
  bool answeredAfterOutage_ = false;
  QColor dotColor_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
