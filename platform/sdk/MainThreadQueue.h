// The stand-in SDKs' road back to the game: a real SDK calls its handlers on the main thread
// some time after it was asked, never inside the call that asked. The stand-ins post their
// callbacks here and the master scene's stand-in runner drains the queue once a frame.
#pragma once

#include <functional>

namespace mb::sdk {

/// Queues `callback` for the next drain. Any thread.
void PostToMainThread(std::function<void()> callback);
/// Runs the callbacks queued before this call, in order; ones posted meanwhile wait for the
/// next drain, so a callback never runs in the frame of its request. Main thread.
void DrainMainThreadQueue();
/// Drops every queued callback (the runner's scene is going away). Main thread.
void ClearMainThreadQueue();

} // namespace mb::sdk
