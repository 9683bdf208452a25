#pragma once

#include <functional>

class QObject;
class QWidget;

namespace velmora::platform {

// Runs `fn` after the current frame: once, from the event loop, unless `context` is gone by then.
// Calls queued in one turn run in the order they were queued.
void runAfterFrame(QObject* context, std::function<void()> fn);
// Runs the queued calls now (tests); calls they queue run too. Returns how many ran.
int pumpAfterFrame();
// Runs `fn` once, from the event loop, after `widget` or a widget inside it was first painted into
// a window on screen (that frame is on screen by then); never when `widget` is gone before.
// For work the first frame does not need, which would otherwise delay it.
void runAfterFirstPaint(QWidget* widget, std::function<void()> fn);

}  // namespace velmora::platform
