#pragma once

#include "shared/layout/shell_layout_rules.h"

#include <QWidget>

namespace velmora {

// Limits its child to the width of its size class on windows from 600 wide; below that the child
// takes the full width.
class ResponsiveBox : public QWidget {
  Q_OBJECT
 public:
  ResponsiveBox(QWidget* child, ResponsiveSize size, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void apply();
  QWidget* child_;
  ResponsiveSize size_;
};

}  // namespace velmora
