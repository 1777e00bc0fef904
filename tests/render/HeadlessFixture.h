// A test fixture with a running engine, one loaded empty scene and a headless software renderer.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace mb::testing {

class HeadlessFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200, kHeight = 400;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine_ = std::make_unique<engine::Engine>();
        engine::SceneManager::Register("Test", [](engine::Scene&) {});
        engine::SceneManager::LoadScene("Test", engine::LoadMode::Single);
        engine_->RunFrame(1.0 / 60);
        scene_ = engine::SceneManager::GetSceneByName("Test");
        ASSERT_NE(scene_, nullptr);
        renderer_ = render::Renderer::CreateHeadless(kWidth, kHeight);
        ASSERT_NE(renderer_, nullptr);
    }
    void TearDown() override {
        // Components (and the textures they hold) go before the renderer.
        engine_.reset();
        renderer_.reset();
    }

    engine::Object* Make(const std::string& name, engine::Object* parent = nullptr) {
        return parent ? parent->CreateChild(name) : scene_->CreateObject(name);
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
};

} // namespace mb::testing
