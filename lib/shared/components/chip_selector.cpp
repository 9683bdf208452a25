/*
 * Shows one checkable button per item in a flow layout and keeps the selection as a set of ids.
 * Each click goes to toggle, which updates the set, restyles every chip through refresh and
 * reports to onChanged; refresh reads each chip's id back from its "chipId" property.
 */
#include "shared/components/chip_selector.h"

#include <QPushButton>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/components/flow_layout.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

ChipSelector::ChipSelector(QList<Item> items, QSet<int> selected,
                           std::function<void(std::optional<QSet<int>>)> onChanged, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selected_(std::move(selected)), onChanged_(std::move(onChanged)) {
  auto* flow = new FlowLayout(this, 8, 4, Qt::AlignLeft);
  // The chips share one focus scope: Tab moves between them, then leaves the selector.
  setFocusPolicy(Qt::NoFocus);
  const TextStyle style = VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::search);
  for (const Item& item : items_) {
    auto* chip = new QPushButton(item.label, this);
    chip->setCheckable(true);
    chip->setFont(style.toFont());
    chip->setCursor(Qt::PointingHandCursor);
    // The id stays on the chip so refresh can match it against the selection.
    chip->setProperty("chipId", item.id);
    // A click also flips the button's own checked state; refresh then sets it back from the
    // selection.
    connect(chip, &QPushButton::clicked, this, [this, id = item.id] { toggle(id); });
    flow->addWidget(chip);
    chips_.append(chip);
  }
  refresh();
}

void ChipSelector::toggle(int id) {
  // Clicking an unselected chip replaces the whole set, e.g. {2} then chip 5 gives {5}; clicking 5
  // again keeps {5}.
  if (!selected_.contains(id)) selected_ = QSet<int>{id};
  refresh();
  // The callback gets a copy, so it cannot change the stored set.
  if (onChanged_) onChanged_(selected_.isEmpty() ? std::nullopt : std::optional<QSet<int>>(QSet<int>(selected_)));
}

void ChipSelector::refresh() {
  const ColorScheme& s = currentTheme().colorScheme;
  for (QPushButton* chip : chips_) {
    const bool on = selected_.contains(chip->property("chipId").toInt());
    chip->setChecked(on);
    chip->setIcon(on ? AppIcons::icon(0xE156, s.onSecondaryContainer) : QIcon());
    chip->setIconSize(QSize(16, 16));
    // The style sheet is rebuilt on every refresh, so chip colours follow the current theme.
    chip->setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 8px; padding: 5px 12px; border: 1px solid %1; background: %2;"
                       " color: %3; }")
            .arg(on ? s.secondaryContainer.name() : s.outlineVariant.name(),
                 on ? s.secondaryContainer.name() : QStringLiteral("transparent"),
                 on ? s.onSecondaryContainer.name() : s.onSurfaceVariant.name()));
  }
}

}  // namespace velmora
