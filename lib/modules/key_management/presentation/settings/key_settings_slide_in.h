#pragma once

#include <cstdint>
#include <functional>

#include <QPointer>
#include <QWidget>

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The settings panel sliding in from the right edge of the window over a dimmed barrier (black at
// 35 %). A click on the barrier, Escape or the panel's close request closes it; `onClosed` runs
// once when it is gone.
class KeySettingsSlideIn : public QWidget {
  Q_OBJECT
 public:
  KeySettingsSlideIn(QWidget* window, platform::ProviderContainer& providers, int64_t tenantId,
                     std::function<void()> onClosed);
  ~KeySettingsSlideIn() override;

  // The panel's width for a window width: 35 % (90 % on a phone), within 280..460.
  static int panelWidthFor(int windowWidth, bool mobile);
  QWidget* panel() const { return panel_; }
  void close();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Escape and a click beside the panel: closes once what was entered may go.
  void closeAsked();
  void place();

  QWidget* panel_ = nullptr;
  std::function<void()> onClosed_;
  bool closing_ = false;
};

}  // namespace velmora
