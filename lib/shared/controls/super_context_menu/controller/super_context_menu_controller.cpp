/*
 * Shows a context menu once and lets a coroutine await which entry was chosen. The width comes
 * from the captions, measured in the body style of the context-menu region and clamped; captions
 * that are too long are elided, with the full text kept as a tooltip. Each call creates a menu
 * that deletes itself and a ContextMenuPresenter session whose closed signal carries the chosen
 * entry's index, or nullopt. gOpenMenu remembers the most recent menu for openMenu().
 */
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/extensions/text_style_extensions.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QTimer>

#include <utility>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace velmora {

namespace {
// A QPointer, so it becomes null once that menu has been deleted.
QPointer<QMenu> gOpenMenu;
}

// Without a fixed width, each caption is capped at kMaxWidth and kCaptionExtra is added, and the
// widest result wins; a fixed width replaces all of this. Both are then clamped into [kMinWidth,
// kMaxWidth].
double contextMenuWidth(const QList<double>& captionWidths, std::optional<double> fixedWidth) {
  double width = ContextMenuMetrics::kMinWidth;
  if (fixedWidth) {
    width = *fixedWidth;
  } else {
    for (double caption : captionWidths)
      width = std::max(width,
                       std::min(caption, ContextMenuMetrics::kMaxWidth) + ContextMenuMetrics::kCaptionExtra);
  }
  return std::clamp(width, ContextMenuMetrics::kMinWidth, ContextMenuMetrics::kMaxWidth);
}

QMenu* ContextMenuPresenter::openMenu() {
  return gOpenMenu.data();
}

QCoro::Task<std::optional<int>> ContextMenuPresenter::show(QWidget* context, QPoint globalPos,
                                                           QList<ContextMenuEntry> entries,
                                                           std::optional<double> fixedWidth) {
  const TextStyle style = VelmoraTextStylesX::textStyle(context, UITextRole::body, UIRegion::contextMenu);
  const QFont font = style.toFont();
  const QFontMetricsF metrics(font);
  QList<double> captionWidths;
  for (const auto& entry : entries) captionWidths.append(metrics.horizontalAdvance(entry.label));
  const double width = contextMenuWidth(captionWidths, fixedWidth);
  // The room left for caption text once the extra space of each entry is taken off.
  const double captionRoom = width - ContextMenuMetrics::kCaptionExtra;

  // Parented to the context's window when there is one, otherwise created as a top-level menu.
  auto* menu = new QMenu(context ? context->window() : nullptr);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setFont(font);
  menu->setFixedWidth(qRound(width));
  const QString entryRule = QStringLiteral("QMenu::item { min-height: %1px; padding: 0px %2px; }")
                                .arg(ContextMenuMetrics::kEntryHeight - 2)
                                .arg(ContextMenuMetrics::kHorizontalPadding);
  setThemedStyleSheet(menu, [entryRule](const AppTheme& theme) { return menuStyleSheet(theme) + entryRule; });
  const QColor defaultIconColor = currentTheme().colorScheme.onSurface;
  for (int i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    auto* action = menu->addAction(metrics.elidedText(entry.label, Qt::ElideRight, captionRoom));
    // A tooltip is set only when eliding changed the caption.
    if (entry.label.size() != action->text().size()) action->setToolTip(entry.label);
    if (entry.icon) action->setIcon(AppIcons::icon(*entry.icon, entry.iconColor.value_or(defaultIconColor)));
    action->setEnabled(entry.enabled);
    // Each action stores its index in entries; that index is the value the caller receives.
    action->setData(i);
  }

  auto* session = new ContextMenuPresenter;
  auto chosen = std::make_shared<std::optional<int>>();
  QObject::connect(menu, &QMenu::triggered, session, [chosen](QAction* action) {
    // Triggers from disabled actions are ignored, so they leave the result empty.
    if (action->isEnabled()) *chosen = action->data().toInt();
  });
  // A chosen entry is triggered right after the menu hid; report once both have happened. Hiding
  // and destruction both lead here, but only the first reports: the awaiting side is gone after it.
  auto reported = std::make_shared<bool>(false);
  const auto report = [session, chosen, reported] {
    // std::exchange returns the old flag, so only the first call emits.
    if (std::exchange(*reported, true)) return;
    emit session->closed(*chosen);
  };
  // A hidden menu is done with: it goes (after its triggered action, which comes right after).
  QObject::connect(menu, &QMenu::aboutToHide, session, [session, report, menu] {
    menu->deleteLater();
    // The report waits one turn because the chosen entry's triggered signal comes after
    // aboutToHide; without the delay the result would always be empty.
    QTimer::singleShot(0, session, report);
  });
  // Also covers a menu that is deleted without hiding first, so the awaiting coroutine still
  // resumes.
  QObject::connect(menu, &QObject::destroyed, session,
                   [session, report] { QTimer::singleShot(0, session, report); });
  gOpenMenu = menu;
  menu->popup(globalPos);
  const auto result = co_await qCoro(session, &ContextMenuPresenter::closed);
  // The session is deleted only after the coroutine has resumed with the result.
  session->deleteLater();
  co_return result;
}

}  // namespace velmora
