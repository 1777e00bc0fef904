// A headless fixture with one full-scale canvas (200 × 400 units on 200 × 400 pixels) and the UI hooks installed.
#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPass.h"
#include "tests/render/HeadlessFixture.h"

namespace mb::ui {

class UiFixture : public testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        EventSystem::Reset();
        InstallFrameHooks(*engine_, *renderer_);
        canvasObject_ = Make("Canvas");
        canvas_ = canvasObject_->AddComponent<Canvas>();
        canvas_->referenceResolution = {200, 400};
    }
    void TearDown() override {
        EventSystem::Reset();
        HeadlessFixture::TearDown();
    }

    /// An object under `parent` (the canvas by default) whose rect is `screen` (pixels).
    engine::Object* Box(const std::string& name, Rect screen, engine::Object* parent = nullptr) {
        auto* object = Make(name, parent ? parent : canvasObject_);
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 1};   // top left of the parent
        rect->pivot = {0, 1};
        rect->anchoredPosition = {screen.x, -screen.y};
        rect->sizeDelta = {screen.w, screen.h};
        return object;
    }

    void Post(engine::InputEvent::Type type, Vec2 at) {
        engine::InputEvent e;
        e.type = type;
        e.position = at;
        engine_->PostEvent(e);
    }
    void Frame() { engine_->RunFrame(1.0 / 60); }
    /// Press and release at two points, one frame each.
    void Tap(Vec2 down, Vec2 up) {
        Post(engine::InputEvent::Type::PointerDown, down);
        Frame();
        Post(engine::InputEvent::Type::PointerUp, up);
        Frame();
    }

    engine::Object* canvasObject_ = nullptr;
    Canvas* canvas_ = nullptr;
};

} // namespace mb::ui
