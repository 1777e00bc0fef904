// Canvas drawing and hook installation.
#include "platform/ui/UiPass.h"

#include "platform/engine/Engine.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

#include <optional>
#include <vector>

namespace mb::ui {

void DrawCanvases(render::Renderer& renderer) {
    std::optional<Rect> clip;
    Canvas::VisitAll([&](const UiNode& node) {
        // Handlers first: a button sets its graphic's tint before that graphic draws.
        std::vector<Graphic*> graphics;
        for (auto& c : node.object->components()) {
            if (!c->enabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) h->BeforeDraw();
            if (auto* g = dynamic_cast<Graphic*>(c.get())) graphics.push_back(g);
        }
        if (graphics.empty()) return;
        // A mask that leaves nothing hides the object (an empty clip would mean none to SDL).
        if (node.clip && (node.clip->w < 1 || node.clip->h < 1)) return;
        const bool sameClip = clip.has_value() == node.clip.has_value() &&
                              (!clip || (clip->x == node.clip->x && clip->y == node.clip->y &&
                                         clip->w == node.clip->w && clip->h == node.clip->h));
        if (!sameClip) {
            renderer.SetClip(node.clip);
            clip = node.clip;
        }
        for (Graphic* g : graphics) g->Draw(renderer, node);
    });
    if (clip) renderer.SetClip(std::nullopt);
}

void InstallFrameHooks(engine::Engine& engine, render::Renderer& renderer) {
    engine::FrameHooks hooks;
    hooks.onEvent = &EventSystem::HandleEvent;
    hooks.render = render::MakeRenderHook(renderer, &DrawCanvases);
    engine.AddHooks(std::move(hooks));
}

} // namespace mb::ui
