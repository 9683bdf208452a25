#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "shared/components/app_switch.h"

namespace velmora {

// A small switch for command bars and settings tiles: scaled about its right-centre point.
class CompactSwitch : public AppSwitch {
  Q_OBJECT
 public:
  struct Config {
    bool value = false;
    std::function<void(bool)> onChanged{};
    double scale = 0.7;
    std::optional<QString> tooltip{};
    std::optional<QColor> activeColor{}, thumbColor{}, trackColor{};
  };
  explicit CompactSwitch(Config config, QWidget* parent = nullptr);
  void setValue(bool value);

 private:
  std::function<void(bool)> onChanged_;
};

}  // namespace velmora
