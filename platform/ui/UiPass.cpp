// Canvas drawing and hook installation.
#include "platform/ui/UiPass.h"

#include "platform/engine/Engine.h"
#include "platform/render/RenderPass.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

#include <vector>

namespace mb::ui {

void DrawCanvases(render::Renderer& renderer) {
    Canvas::VisitAll([&](const UiNode& node) {
        // Handlers first: a button sets its graphic's tint before that graphic draws.
        std::vector<Graphic*> graphics;
        for (auto& c : node.object->components()) {
            if (!c->enabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) h->BeforeDraw();
            if (auto* g = dynamic_cast<Graphic*>(c.get())) graphics.push_back(g);
        }
        for (Graphic* g : graphics) g->Draw(renderer, node);
    });
}

void InstallFrameHooks(engine::Engine& engine, render::Renderer& renderer) {
    engine::FrameHooks hooks;
    hooks.onEvent = &EventSystem::HandleEvent;
    hooks.render = render::MakeRenderHook(renderer, &DrawCanvases);
    engine.AddHooks(std::move(hooks));
}

} // namespace mb::ui
