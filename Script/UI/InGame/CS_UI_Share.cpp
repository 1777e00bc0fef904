// The two captures and the share: the frame is read back at the end of a frame (top-left origin)
// and the capture's lower-left rectangle is cut out of it.
#include "Script/UI/InGame/CS_UI_Share.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>

using namespace mb::engine;

namespace {

// The game-over picture's PNG write, on a worker: encoding it costs several frames' worth of
// time and nothing in the game reads the file until a share, which waits for it.
std::future<void>& PendingWrite() {
    static std::future<void> pending;
    return pending;
}

// Cuts the rectangle out of the last drawn frame; nothing (logged) when there is no frame.
std::optional<mb::render::RgbaImage> CapturePicture(float designHeight, float raise) {
    mb::render::Renderer* renderer = mb::render::Renderer::Current();
    if (!renderer) {
        mb::log::Error("Screenshot not taken: no renderer");
        return std::nullopt;
    }
    const mb::render::RgbaImage frame = renderer->Capture();
    const CaptureRect rect = CS_UI_Share::CaptureRectFor(frame.width(), frame.height(), designHeight, raise);
    if (rect.pictureWidth <= 0 || rect.pictureHeight <= 0) {
        mb::log::Error("Screenshot not taken: the frame is empty");
        return std::nullopt;
    }
    // Corners are cut down to whole pixels; the frame's rows run top to bottom, so the rectangle's
    // top row sits H - (y + h) rows below the frame's top. Pixels off the frame stay transparent.
    const int left = static_cast<int>(std::floor(rect.x));
    const int bottom = static_cast<int>(std::floor(rect.y));
    const int top = frame.height() - bottom - rect.pictureHeight;
    mb::render::RgbaImage picture(rect.pictureWidth, rect.pictureHeight);
    // Whole rows are copied; only the part of a row on the frame, the rest stays as made.
    const int firstCol = std::max(0, -left), lastCol = std::min(rect.pictureWidth, frame.width() - left);
    for (int row = 0; row < rect.pictureHeight && firstCol < lastCol; ++row) {
        const int from = top + row;
        if (from < 0 || from >= frame.height()) continue;
        std::memcpy(picture.data() + (static_cast<size_t>(row) * rect.pictureWidth + firstCol) * 4,
                    frame.data() + (static_cast<size_t>(from) * frame.width() + left + firstCol) * 4,
                    static_cast<size_t>(lastCol - firstCol) * 4);
    }
    return picture;
}

} // namespace

std::filesystem::path CS_UI_Share::ScreenshotPath() {
    return mb::device::Device::Current().DataFolder() / kFileName;
}

CaptureRect CS_UI_Share::CaptureRectFor(int screenWidth, int screenHeight, float designHeight, float raise) {
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    if (W <= 0 || H <= 0) return {};
    // The scale at which the 1080 × 1920 design frame fits the screen.
    const float s = W / H > 0.5625f ? H / 1920.0f : W / 1080.0f;
    CaptureRect r;
    r.w = 1080.0f * s;
    r.h = designHeight * s;
    r.x = (W - r.w) / 2;
    r.y = (H - r.h) / 2 + raise;
    r.pictureWidth = static_cast<int>(r.w);
    r.pictureHeight = static_cast<int>(r.h);
    return r;
}

std::shared_ptr<mb::render::Sprite> CS_UI_Share::LoadTextureFromFile(const std::string& filePath) {
    std::error_code error;
    if (!std::filesystem::exists(filePath, error)) {
        mb::log::Error("파일을 찾을 수 없습니다: " + filePath);
        return nullptr;
    }
    std::optional<mb::render::RgbaImage> image = mb::render::RgbaImage::LoadPng(filePath);
    if (!image) return nullptr;
    return mb::render::Sprite::Create(std::make_shared<mb::render::Texture>(std::move(*image), kFileName));
}

void CS_UI_Share::shareScreenshotWithMessage(const std::string& path, const std::string& message) {
    mb::device::Device::Current().GetShareSheet().Share({path, "image/*", message, "Share By Mirthwell"});
}

void CS_UI_Share::shareScreenshot(const std::string& path) { shareScreenshotWithMessage(path, ""); }

void CS_UI_Share::WaitForScreenshotWrite() {
    std::future<void>& pending = PendingWrite();
    if (pending.valid()) pending.get();
}

void CS_UI_Share::TakeScreenshot() { StartSequence("takeScreenshotAndSave", takeScreenshotAndSave()); }

void CS_UI_Share::Click_Share() { StartSequence("CRT_shareScreenshot", CRT_shareScreenshot()); }

Sequence CS_UI_Share::takeScreenshotAndSave() {
    // The capture draws the frame in which the game ended anew at its end (as any capture between
    // frames does), so the render phase need not draw it as well.
    co_await WaitForEndOfFrame{};

    const std::filesystem::path path = ScreenshotPath();
    std::optional<mb::render::RgbaImage> captured = CapturePicture(kGameOverHeight, kGameOverRaise);
    if (!captured) {
        mb::log::Error("Game-over screenshot not taken; the game goes on without it");
    } else {
        WaitForScreenshotWrite();   // one writer of the file at a time, in order
        // Opened here, so that the log tells in the same frame as before whether the file can
        // be written; only a failure in the middle of the write is told later, by the worker.
        std::unique_ptr<mb::render::PngFile> file = mb::render::PngFile::Open(path.string());
        if (!file) {
            mb::log::Error("Game-over screenshot could not be written to " + path.string() + "; the panel shows it all the same");
        } else {
            mb::log::Info("캡처가 완료되었습니다.");
            auto write = [file = std::shared_ptr<mb::render::PngFile>(std::move(file)), picture = *captured] {
                if (!file->Write(picture))
                    mb::log::Error("Game-over screenshot could not be written to " + file->path() +
                                   "; the panel shows it all the same");
            };
            try {
                PendingWrite() = std::async(std::launch::async, write);
            } catch (const std::system_error&) {
                write();   // no thread to be had: written here, as it always was
            }
        }
    }

    co_await WaitForEndOfFrame{};
    // The PNG is lossless, so the picture in hand is what the file holds; reading it back would
    // only cost time (and show nothing, or an older game's board, when the write failed).
    std::shared_ptr<mb::render::Sprite> picture;
    if (captured) picture = mb::render::Sprite::Create(std::make_shared<mb::render::Texture>(std::move(*captured), kFileName));
    if (rawImage_ScreenShot) rawImage_ScreenShot->sprite = std::move(picture);
    if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver_AfterScreenshot();
}

Sequence CS_UI_Share::CRT_shareScreenshot() {
    co_await WaitForEndOfFrame{};

    const std::filesystem::path path = ScreenshotPath();
    std::optional<mb::render::RgbaImage> captured = CapturePicture(kShareHeight, 0);
    WaitForScreenshotWrite();   // the game-over write must not land over this one
    if (!captured || !captured->SavePng(path.string())) {
        // Sharing the file would hand over the game-over picture (or nothing) as if it were this one.
        mb::log::Error("Share screenshot could not be written to " + path.string() + "; nothing is shared");
        co_return;
    }
    mb::log::Info("캡처가 완료되었습니다.");
    shareScreenshotWithMessage(path.string(), mb::settings::Settings::Current().GetString("links.inviteUrl"));
}
