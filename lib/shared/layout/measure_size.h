#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace velmora {

// Watches a widget and calls back with its size whenever it differs from the last size reported.
// Owned by the watched widget.
class MeasureSize : public QObject {
  Q_OBJECT
 public:
  using Callback = std::function<void(QSize)>;
  MeasureSize(QWidget* child, Callback onChange);

  static MeasureSize* attach(QWidget* child, Callback onChange) {
    return new MeasureSize(child, std::move(onChange));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void report();
  QPointer<QWidget> child_;
  Callback onChange_;
  QSize last_{-1, -1};
};

}  // namespace velmora
