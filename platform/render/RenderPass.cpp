// The render phase: world sprites, then overlays.
#include "platform/render/RenderPass.h"

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"

namespace mb::render {

// A frame runs from BeginFrame through the sprites and the overlay to EndFrame, and the order puts
// the overlay on top. Without a main camera the frame is still cleared, to black, and the overlay
// still drawn.
void DrawWorld(Renderer& renderer) {
    Camera* camera = Camera::main();
    if (!camera) return;
    for (SpriteRenderer* sprite : SpriteRenderer::DrawList()) sprite->Draw(renderer, *camera);
}

void RenderFrame(Renderer& renderer, const Overlay& overlay) {
    Camera* camera = Camera::main();
    renderer.BeginFrame(camera ? camera->backgroundColor : Color::Black());
    DrawWorld(renderer);
    if (overlay) overlay(renderer);
    renderer.EndFrame();
}

std::function<void()> MakeRenderHook(Renderer& renderer, Overlay overlay) {
    auto draw = [&renderer, overlay = std::move(overlay)] { RenderFrame(renderer, overlay); };
    // The renderer and the returned hook each hold a copy of the overlay, so state it captures by
    // value is not shared between them.
    renderer.SetFrameDrawer(draw);
    return [&renderer, draw] {
        if (renderer.WantsFrame()) draw();
    };
}

} // namespace mb::render
