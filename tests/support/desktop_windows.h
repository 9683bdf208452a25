#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace velmora::test {

// The windows of the X11 display ($DISPLAY) as its server holds them, read over a connection of
// its own: what a window manager and the user see, not what Qt believes.
class DesktopWindows {
 public:
  struct Window {
    uint32_t id = 0;
    uint32_t parent = 0;
    QRect rect;             // on the screen
    bool viewable = false;  // mapped, and every ancestor too
    QByteArray instance;    // the first part of WM_CLASS (the program's name), if set
  };

  DesktopWindows();
  ~DesktopWindows();
  DesktopWindows(const DesktopWindows&) = delete;
  DesktopWindows& operator=(const DesktopWindows&) = delete;

  bool connected() const { return connection_ != nullptr; }
  uint32_t root() const { return root_; }
  // Whether a window manager has taken the display (_NET_SUPPORTING_WM_CHECK on the root).
  bool hasWindowManager() const;

  // Every window below the root, each after its parent.
  std::vector<Window> tree() const;
  std::optional<Window> window(uint32_t id) const;
  // The window's ancestor that is a child of the root (itself when it is one), or 0.
  uint32_t topLevelOf(uint32_t id) const;
  // Whether `id` is `ancestor` or lies inside it.
  bool liesInside(uint32_t id, uint32_t ancestor) const;
  // The window that has the keyboard focus.
  uint32_t focus() const;
  // The screen's pixels in the rectangle, as the server shows them.
  QImage pixels(const QRect& rect) const;

  // The user's pointer and mouse, driven through the server's test extension: the server moves
  // its pointer and makes the events a real mouse makes, delivered to whichever window lies under
  // the pointer, in whatever program owns it. False where the display lacks the extension.
  bool movePointer(const QPoint& onScreen);
  // Moves the pointer to the point and presses and releases the left button there.
  bool click(const QPoint& onScreen);

  // From now on, notes every window that is mapped as a child of the root or moved from or to the
  // root (a window manager moves a window it takes charge of into a frame of its own).
  void watchRoot();
  struct RootChange {
    uint32_t window = 0;
    uint32_t parent = 0;  // where it lies now
    bool mapped = false;  // mapped on the root (else: moved)
  };
  // The changes noted since the last call, once the server has sent all it has.
  std::vector<RootChange> rootChanges();

 private:
  std::optional<uint32_t> parentOf(uint32_t id) const;
  bool fakeInput(uint8_t type, uint8_t detail, const QPoint& onScreen);

  xcb_connection_t* connection_ = nullptr;
  uint32_t root_ = 0;
};

// How much of the image (0 to 1) has the colour, each channel within `tolerance`.
double shareOfColour(const QImage& image, QRgb colour, int tolerance = 8);

}  // namespace velmora::test
