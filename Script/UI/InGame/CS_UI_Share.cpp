// The game-over capture and its hand-over to the rest of the game-over chain.
#include "Script/UI/InGame/CS_UI_Share.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"

using namespace mb::engine;

std::filesystem::path CS_UI_Share::ScreenshotPath() {
    return mb::device::Device::Current().DataFolder() / kFileName;
}

void CS_UI_Share::TakeScreenshot() { StartSequence("takeScreenshotAndSave", takeScreenshotAndSave()); }

Sequence CS_UI_Share::takeScreenshotAndSave() {
    // The frame in which the game ended must be completely drawn first.
    co_await WaitForEndOfFrame{};

    const std::filesystem::path path = ScreenshotPath();
    mb::render::Renderer* renderer = mb::render::Renderer::Current();
    if (!renderer)
        mb::log::Error("Game-over screenshot not taken: no renderer");
    else if (!renderer->SaveScreenshot(path.string()))
        mb::log::Error("Game-over screenshot could not be written to " + path.string() + "; the game goes on without it");
    else
        mb::log::Info("캡처가 완료되었습니다.");

    co_await WaitForEndOfFrame{};
    if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver_AfterScreenshot();
}
