#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/config/env.h"

namespace velmora {

// Shows its child unchanged on stable builds; on the other tracks lays a diagonal banner with the
// track's name over the child's top-end corner (top right in left-to-right layouts).
class EnvironmentBanner : public QWidget {
 public:
  struct Style {
    QString text;
    QColor color;
  };
  // DEV orange, LOCAL green, STAGING purple, BETA blue; none on stable.
  static std::optional<Style> styleFor(AppEnvironment track);

  explicit EnvironmentBanner(QWidget* child, AppEnvironment track = AppEnv::track(),
                             QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  AppEnvironment track() const { return track_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Overlay;
  QPointer<QWidget> child_;
  AppEnvironment track_;
  Overlay* overlay_ = nullptr;
};

}  // namespace velmora
