/*
 * Declares ModeSwitch, a label plus switch driven by a Config of two int values, and
 * ActiveDataViewModeSwitch, which fills that Config from Options typed with ActiveDataViewMode.
 * The value is pushed in through setValue; the user's choice goes out through the callback.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "shared/extensions/ui_region.h"
#include "shared/utils/active_data_view_mode.h"

class QLabel;

namespace velmora {

class AppSwitch;
class ElidedLabel;

// A labelled switch between two values of one enumeration, stored as ints.
class ModeSwitch : public QWidget {
  Q_OBJECT
 public:
  struct Config {
    // The on state is shown only when this equals onValue.
    int value = 0;
    int offValue = 0;
    int onValue = 1;
    std::function<void(int)> onChanged{};  // absent: disabled
    QString offLabel{};
    QString onLabel{};
    QString offTooltip{};
    QString onTooltip{};
    UIRegion region = UIRegion::content;
    // Horizontal space in pixels between the label and the switch.
    double gap = 8;
    // Passed to the switch as given, even when empty.
    std::optional<QColor> activeColor{};
    std::optional<QColor> thumbColor{};
    std::optional<QColor> trackColor{};
  };

  explicit ModeSwitch(Config config, QWidget* parent = nullptr);

  void setValue(int value);
  int value() const { return config_.value; }
  AppSwitch* switchButton() const { return switch_; }
  QString labelText() const;

 private:
  void refresh();

  Config config_;
  ElidedLabel* label_ = nullptr;
  AppSwitch* switch_ = nullptr;
};

// The switch between active records only and all data, with the green accent.
class ActiveDataViewModeSwitch : public ModeSwitch {
  Q_OBJECT
 public:
  struct Options {
    // Its int value is stored in Config.value; activeOnly is the off value and allData the on
    // value.
    ActiveDataViewMode value = ActiveDataViewMode::activeOnly;
    std::function<void(ActiveDataViewMode)> onChanged{};
    QString offLabel{}, onLabel{}, offTooltip{}, onTooltip{};
    UIRegion region = UIRegion::toolbar;
    double gap = 8;
    std::optional<QColor> thumbColor{};
    std::optional<QColor> trackColor{};
  };
  explicit ActiveDataViewModeSwitch(Options options, QWidget* parent = nullptr);
};

}  // namespace velmora
