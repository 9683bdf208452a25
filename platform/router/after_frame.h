#pragma once

#include <functional>

class QObject;

namespace velmora::platform {

// Runs `fn` after the current frame: once, from the event loop, unless `context` is gone by then.
// Calls queued in one turn run in the order they were queued.
void runAfterFrame(QObject* context, std::function<void()> fn);
// Runs the queued calls now (tests); calls they queue run too. Returns how many ran.
int pumpAfterFrame();

}  // namespace velmora::platform
