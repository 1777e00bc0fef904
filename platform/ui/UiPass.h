// The user interface's part of the frame: drawing every canvas over the world, and the hooks
// by which the application joins the UI to the engine.
#pragma once

namespace mb::engine {
class Engine;
}
namespace mb::render {
class Renderer;
}

namespace mb::ui {

/// Draws every active canvas in draw order. Render phase only.
void DrawCanvases(render::Renderer& renderer);
/// Adds the UI's event hook and the render hook (world, then canvases) to the engine.
/// `renderer` must outlive the engine.
void InstallFrameHooks(engine::Engine& engine, render::Renderer& renderer);

} // namespace mb::ui
