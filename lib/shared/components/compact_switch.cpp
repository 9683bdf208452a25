/*
 * Applies a Config to an AppSwitch and forwards toggles to onChanged; without a callback the
 * switch is disabled.
 */
#include "shared/components/compact_switch.h"

namespace velmora {

CompactSwitch::CompactSwitch(Config config, QWidget* parent) : AppSwitch(parent), onChanged_(config.onChanged) {
  setScale(config.scale);
  setActiveColor(config.activeColor);
  setThumbColor(config.thumbColor);
  setTrackColor(config.trackColor);
  if (config.tooltip) setToolTip(*config.tooltip);
  // Set before the connection, so the initial value never fires onChanged.
  setChecked(config.value);
  setEnabled(static_cast<bool>(onChanged_));
  connect(this, &AppSwitch::toggled, this, [this](bool on) {
    if (onChanged_) onChanged_(on);
  });
}

void CompactSwitch::setValue(bool value) {
  // Blocking signals keeps setValue from calling onChanged.
  const QSignalBlocker block(this);
  setChecked(value);
}

}  // namespace velmora
