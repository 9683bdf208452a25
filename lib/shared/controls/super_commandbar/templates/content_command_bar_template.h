#pragma once

#include <QWidget>

namespace velmora {

// The 56 high slot every module puts above its drawer and main view; the bar sits left-centred.
class ContentCommandBarTemplate : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 56;
  explicit ContentCommandBarTemplate(QWidget* bar, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {QWIDGETSIZE_MAX, kHeight}; }
};

}  // namespace velmora
