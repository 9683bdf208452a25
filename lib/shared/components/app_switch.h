#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

namespace velmora {

// A painted on/off switch in the theme's colours (track 52 x 32 at scale 1).
class AppSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit AppSwitch(QWidget* parent = nullptr);

  void setActiveColor(std::optional<QColor> color);
  void setThumbColor(std::optional<QColor> color);
  void setTrackColor(std::optional<QColor> color);
  void setScale(double scale);
  double scale() const { return scale_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> active_;
  std::optional<QColor> thumb_;
  std::optional<QColor> track_;
  double scale_ = 1.0;
};

}  // namespace velmora
