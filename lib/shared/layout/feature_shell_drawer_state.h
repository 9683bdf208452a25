/*
 * Defines the interface the page frame uses to read and change a drawer's width and collapsed
 * state, with changed() as the single notification. LocalDrawerState keeps both values itself. It
 * clamps every width through ShellLayoutRules and emits changed() only when a value really
 * changes.
 */
#pragma once

#include "shared/layout/shell_layout_rules.h"

#include <QObject>

namespace velmora {

// What the page frame needs of a module's drawer state (width, collapsed). The shell's per-module
// controller provides it; LocalDrawerState is a self-contained one.
class FeatureShellDrawerState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual double drawerWidth() const = 0;
  virtual bool isCollapsed() const = 0;
  virtual void setDrawerWidth(double width) = 0;
  virtual void collapseDrawer() = 0;
  virtual void expandDrawer() = 0;

 signals:
  void changed();
};

class LocalDrawerState : public FeatureShellDrawerState {
  Q_OBJECT
 public:
  explicit LocalDrawerState(double width = 280, QObject* parent = nullptr)
      : FeatureShellDrawerState(parent), width_(ShellLayoutRules::clampDrawerWidth(width)) {}
  double drawerWidth() const override { return width_; }
  bool isCollapsed() const override { return collapsed_; }
  void setDrawerWidth(double width) override {
    const double w = ShellLayoutRules::clampDrawerWidth(width);
    // The clamped value is compared, so a request that clamps to the current width emits nothing.
    if (w == width_) return;
    width_ = w;
    emit changed();
  }
  // Collapsing keeps the width, so expanding shows the drawer at its old width.
  void collapseDrawer() override {
    if (collapsed_) return;
    collapsed_ = true;
    emit changed();
  }
  void expandDrawer() override {
    if (!collapsed_) return;
    collapsed_ = false;
    emit changed();
  }

 private:
  double width_;
  bool collapsed_ = false;
};

}  // namespace velmora
