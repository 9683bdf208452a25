/*
 * Decides what fills a stacked layout: a placeholder when the module is not permitted, a no-tab
 * label when permitted without a tab, and otherwise a builder's page or a plain titled page.
 * refresh() builds the new content, swaps it in and deletes the previous one later. Activation
 * ticks are passed on to the module one event loop turn later, and only while the module is
 * permitted.
 */
#include "shared/layout/feature_shell_guard.h"

#include "platform/state/binding_hold.h"
#include "shared/extensions/text_style_extensions.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

FeatureShellGuard::FeatureShellGuard(Options options, Access access, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      access_(std::move(access)),
      stack_(new QStackedLayout(this)),
      child_(options_.child) {
  stack_->setContentsMargins(0, 0, 0, 0);
  refresh();
}

// Any other language, an empty one included, gets the German text.
QString FeatureShellGuard::noTabFoundText(const QString& language) {
  if (language == QLatin1String("en")) return QStringLiteral("No tab found");
  if (language == QLatin1String("fr")) return QStringLiteral("Aucun onglet trouvé");
  if (language == QLatin1String("it")) return QStringLiteral("Scheda non trovata");
  return QStringLiteral("Kein Tab gefunden");
}

// A missing function counts as no permission. The tenant is written only when the result is true.
bool FeatureShellGuard::permitted(int64_t* tenantId) const {
  const auto tenant = access_.activeTenantId ? access_.activeTenantId() : std::nullopt;
  if (!tenant) return false;
  if (!access_.checkPermission || access_.checkPermission(options_.moduleKey, *tenant) == 0) return false;
  if (tenantId) *tenantId = *tenant;
  return true;
}

void FeatureShellGuard::refresh() {
  QWidget* next = nullptr;
  // The child is handed on to the builders; the guard holds it meanwhile, out of the widget being
  // replaced, so it is never lost with it.
  if (child_) child_->setParent(this);
  if (!permitted(nullptr)) {
    // The given placeholder is used only once; later refreshes without permission get an empty
    // widget.
    next = options_.placeholder ? options_.placeholder : new QWidget;
    if (next == options_.placeholder) options_.placeholder = nullptr;  // taken over
  } else if (const auto tab = access_.tabForKey ? access_.tabForKey(options_.moduleKey) : std::nullopt;
             !tab) {
    // Without a language function the German text is used.
    auto* label = new QLabel(noTabFoundText(access_.language ? access_.language() : QStringLiteral("de")));
    label->setAlignment(Qt::AlignCenter);
    VelmoraTextStylesX::apply(label, UITextRole::body, UIRegion::content);
    next = label;
  } else {
    // Without a layout function the desktop builder is preferred.
    const bool desktop = access_.isDesktopLayout ? access_.isDesktopLayout() : true;
    if (desktop && options_.desktopBuilder) {
      next = options_.desktopBuilder(this, *tab, child_);
    } else if (!desktop && options_.compactBuilder) {
      next = options_.compactBuilder(this, *tab, child_);
    } else {
      // A plain page frame: the title above the child.
      auto* page = new QWidget;
      auto* column = new QVBoxLayout(page);
      auto* title = new QLabel(options_.title, page);
      VelmoraTextStylesX::apply(title, UITextRole::title, UIRegion::titleBar);
      column->addWidget(title);
      if (child_) column->addWidget(child_, 1);
      next = page;
    }
  }
  // A builder that returns null still leaves an empty widget in the stack.
  if (!next) next = new QWidget;
  // content_ is a QPointer, so content deleted elsewhere is skipped here.
  if (content_) {
    stack_->removeWidget(content_);
    // The views of the old frame follow nothing more: the new frame's own take over.
    platform::deleteLaterQuietly(content_);
  }
  content_ = next;
  stack_->addWidget(next);
  stack_->setCurrentWidget(next);
}

void FeatureShellGuard::activationTickChanged(int tick) {
  // A repeated tick is ignored; the first tick always counts, since lastTick_ starts empty.
  if (lastTick_ == tick) return;
  lastTick_ = tick;
  QTimer::singleShot(0, this, [this] {
    int64_t tenant = 0;
    // Permission and tenant are checked when the timer fires, not when the tick arrived.
    if (permitted(&tenant) && options_.onActivated) options_.onActivated(tenant);
  });
}

}  // namespace velmora
