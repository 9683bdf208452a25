#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>

class QStackedLayout;

namespace velmora {

// Shows a module only to users permitted for its module key in the active tenant, and tells the
// module when its tab was activated again. What it needs of the session, the permissions and the
// tab table comes in as functions, so it does not depend on how those are held.
class FeatureShellGuard : public QWidget {
  Q_OBJECT
 public:
  // context, the module's tab item, the child
  using Builder = std::function<QWidget*(QWidget* context, const std::any& tabItem, QWidget* child)>;

  struct Access {
    std::function<std::optional<int64_t>()> activeTenantId{};
    // 0 means no right.
    std::function<int(const QString& moduleKey, int64_t tenantId)> checkPermission{};
    // The module's tab item, none when the tab table has no tab for the key.
    std::function<std::optional<std::any>(const QString& moduleKey)> tabForKey{};
    std::function<bool()> isDesktopLayout{};
    // Language of the text tables ("de", "en", "fr", "it").
    std::function<QString()> language{};
  };

  struct Options {
    QString moduleKey{};
    QWidget* child = nullptr;
    QString title{};
    Builder desktopBuilder{};
    Builder compactBuilder{};
    std::function<void(int64_t tenantId)> onActivated{};
    QWidget* placeholder = nullptr;  // an empty widget when none
  };

  FeatureShellGuard(Options options, Access access, QWidget* parent = nullptr);

  // Builds the content again (tenant, permissions or tab table changed).
  void refresh();
  // The shell controller's activation tick changed: after the current frame, a permitted module
  // with an active tenant is told.
  void activationTickChanged(int tick);

  static QString noTabFoundText(const QString& language);
  QWidget* content() const { return content_; }

 private:
  bool permitted(int64_t* tenantId) const;

  Options options_;
  Access access_;
  QStackedLayout* stack_;
  QPointer<QWidget> child_;  // owned by the guard while no content holds it
  QPointer<QWidget> content_;
  std::optional<int> lastTick_;
};

}  // namespace velmora
