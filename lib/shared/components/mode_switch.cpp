/*
 * Shows a label and a switch that stand for two int values of one enumeration. Toggling the switch
 * reports the mapped value through onChanged. config_.value changes only through setValue, and
 * refresh then sets the label, tooltip and switch state from it. ActiveDataViewModeSwitch maps its
 * options onto a Config, with activeOnly as the off value and allData as the on value, and
 * converts the int back to the enumeration for its callback.
 */
#include "shared/components/mode_switch.h"

#include <QHBoxLayout>

#include "shared/components/app_switch.h"
#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

ModeSwitch::ModeSwitch(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  label_ = new ElidedLabel(QString(), 1, this);
  label_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::label, config_.region));
  row->addWidget(label_, 0, Qt::AlignVCenter);
  // The gap is truncated to whole pixels.
  row->addSpacing(static_cast<int>(config_.gap));
  switch_ = new AppSwitch(this);
  switch_->setActiveColor(config_.activeColor);
  switch_->setThumbColor(config_.thumbColor);
  switch_->setTrackColor(config_.trackColor);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(switch_, &AppSwitch::toggled, this, [this](bool on) {
    // Only the callback hears about the toggle; the stored value and label stay until setValue is
    // called.
    const int next = on ? config_.onValue : config_.offValue;
    if (config_.onChanged) config_.onChanged(next);
  });
  refresh();
}

void ModeSwitch::setValue(int value) {
  config_.value = value;
  refresh();
}

QString ModeSwitch::labelText() const { return label_->text(); }

void ModeSwitch::refresh() {
  // Any value other than onValue shows the off state.
  const bool on = config_.value == config_.onValue;
  label_->setText(on ? config_.onLabel : config_.offLabel);
  setToolTip(on ? config_.onTooltip : config_.offTooltip);
  // Without a callback the switch is disabled, matching the "absent: disabled" rule of Config.
  switch_->setEnabled(static_cast<bool>(config_.onChanged));
  // Blocking signals keeps setChecked from emitting toggled and calling onChanged back while the
  // switch is being synced.
  const QSignalBlocker block(switch_);
  switch_->setChecked(on);
  label_->updateGeometry();
}

namespace {
ModeSwitch::Config toConfig(ActiveDataViewModeSwitch::Options o) {
  ModeSwitch::Config c;
  c.value = static_cast<int>(o.value);
  c.offValue = static_cast<int>(ActiveDataViewMode::activeOnly);
  c.onValue = static_cast<int>(ActiveDataViewMode::allData);
  // An absent callback stays empty, so the switch ends up disabled.
  if (o.onChanged) {
    c.onChanged = [cb = o.onChanged](int v) { cb(static_cast<ActiveDataViewMode>(v)); };
  }
  c.offLabel = o.offLabel;
  c.onLabel = o.onLabel;
  c.offTooltip = o.offTooltip;
  c.onTooltip = o.onTooltip;
  c.region = o.region;
  c.gap = o.gap;
  // The green accent is fixed and is not taken from the options.
  c.activeColor = QColor(0x4C, 0xAF, 0x50);
  c.thumbColor = o.thumbColor;
  c.trackColor = o.trackColor;
  return c;
}
}  // namespace

ActiveDataViewModeSwitch::ActiveDataViewModeSwitch(Options options, QWidget* parent)
    : ModeSwitch(toConfig(std::move(options)), parent) {}

}  // namespace velmora
