// Loads and starts the OpenGL driver on a worker thread while the main thread sets up, so that
// opening the window finds the driver's libraries loaded and its one-time start done (a software
// driver spends most of a window's opening there). It talks to the display over a connection of
// its own, which it closes again; when anything is missing it simply stops.
#pragma once

namespace mb::render {

/// Starts the preload once per process; a later call does nothing.
void StartDriverPreload();
/// Waits for the preload to end (nothing when none was started).
void FinishDriverPreload();

} // namespace mb::render
