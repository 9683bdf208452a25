#pragma once

#include <QWidget>

class QVariantAnimation;

namespace velmora {

// A horizontal gauge from 0 to 100: a track and a bar, both with rounded ends. A new value slides
// in from the one shown; `value()` is the value set, `shownValue()` what is drawn right now.
class WorktimeLinearGauge : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeLinearGauge(QWidget* parent = nullptr);
  void setValue(double value);
  double value() const { return value_; }
  double shownValue() const { return shown_; }
  QSize sizeHint() const override { return {160, 40}; }
  QSize minimumSizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0.0;
  double shown_ = 0.0;
  QVariantAnimation* animation_ = nullptr;
};

}  // namespace velmora
