// The render phase of a frame: clear, draw the world's sprites through the main camera, draw the
// overlays (the user interface), then present (window) or keep the frame (headless).
#pragma once

#include <functional>

namespace mb::render {

class Renderer;

/// Something drawn over the world, in screen pixels.
using Overlay = std::function<void(Renderer&)>;

/// Draws every active sprite renderer through the main camera (nothing without one).
void DrawWorld(Renderer& renderer);
/// One whole frame: clear to the main camera's background, the world, the overlay, present.
void RenderFrame(Renderer& renderer, const Overlay& overlay);
/// A render hook for the engine's frame, which draws the frames `renderer` wants and lets it draw
/// a skipped one for a capture; `renderer` must outlive the engine's hooks.
std::function<void()> MakeRenderHook(Renderer& renderer, Overlay overlay);

} // namespace mb::render
