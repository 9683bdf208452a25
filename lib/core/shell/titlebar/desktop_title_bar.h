#pragma once

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "core/config/env.h"
#include "platform/state/consumer_binding.h"

class QToolButton;

namespace velmora {

class TitleBarRight;

// The window's own title bar: drag to move, double-click to maximise, the window buttons, the
// search slot in the middle and the theme switch and account chip at the right.
class DesktopTitleBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 50;
  static constexpr int kSideMargin = 16;
  static constexpr int kVerticalMargin = 6;

  // The room after the account chip: more on the tracks whose banner lies over the corner.
  static int endMargin(AppEnvironment track);

  DesktopTitleBar(platform::ProviderContainer* container, bool showSearch = false, QWidget* parent = nullptr);

  // The widest the middle may grow for a band of `width`: 900 from 1100 on, else 720.
  static int middleMaxWidth(int width) { return width >= 1100 ? 900 : 720; }

  void setShowSearch(bool show);
  bool showSearch() const { return showSearch_; }
  // Where the global search box sits; an empty box 36 high until one is placed.
  QWidget* searchSlot() const { return searchSlot_; }
  // Puts the search box into the slot (the title bar takes it over).
  void setSearchWidget(QWidget* widget);
  // Gives the search box the keyboard focus when there is one.
  bool focusSearch();
  void setOnSearchClosed(std::function<void()> callback) { onSearchClosed_ = std::move(callback); }
  // The search box's panel closed.
  void notifySearchClosed() {
    if (onSearchClosed_) onSearchClosed_();
  }

  TitleBarRight* right() const { return right_; }
  QToolButton* minimizeButton() const { return minimize_; }
  QToolButton* maximizeButton() const { return maximize_; }
  QToolButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void refresh();
  void updateMaximizeGlyph();

  bool showSearch_;
  QWidget* searchSlot_ = nullptr;
  QWidget* searchWidget_ = nullptr;
  TitleBarRight* right_ = nullptr;
  QToolButton* minimize_ = nullptr;
  QToolButton* maximize_ = nullptr;
  QToolButton* close_ = nullptr;
  QPointer<QWidget> watchedWindow_;
  bool pressed_ = false;
  QPoint pressPos_;
  std::function<void()> onSearchClosed_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
