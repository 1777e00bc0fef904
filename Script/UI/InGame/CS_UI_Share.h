// The game-over screenshot and the share button. At the end of the frame in which the game ended,
// the middle of the drawn screen is captured and "ScreenShot.png" in the data folder is opened for
// it, the encoding and writing left to a worker thread; at the end of the next frame the same
// picture, kept in memory, goes onto the panel and the game-over chain goes on, whether or not
// the write has finished. A capture that cannot be written is logged and the panel still shows it, so a full
// disk or a bad data folder never leaves the game without its panel. The share button captures a taller
// middle part anew into the same file and hands it to the device's share sheet.
#pragma once

#include "platform/engine/Component.h"

#include <filesystem>
#include <memory>
#include <string>

namespace mb::render { struct Sprite; }
namespace mb::ui { class Image; }

/// A capture's rectangle in screen pixels, origin at the screen's lower-left corner, and the
/// picture's whole-pixel size (each side cut down).
struct CaptureRect {
    float x = 0, y = 0, w = 0, h = 0;
    int pictureWidth = 0, pictureHeight = 0;
};

class CS_UI_Share : public mb::engine::Component {
public:
    static constexpr const char* kFileName = "ScreenShot.png";
    /// Design heights of the two captures (1080 wide); the game-over one is raised by kGameOverRaise px.
    static constexpr float kGameOverHeight = 1341;
    static constexpr float kShareHeight = 1649.6f;
    static constexpr float kGameOverRaise = 45;

    /// The picture element on the game-over panel that shows the game-over capture.
    mb::ui::Image* rawImage_ScreenShot = nullptr;

    /// Starts the game-over capture; it hands over to CS_PlayController::GameOver_AfterScreenshot
    /// two end-of-frames later. Main thread; the object must be active (else nothing starts).
    void TakeScreenshot();
    /// Bound to the share button: captures the taller middle part and opens the share sheet.
    /// Main thread; each press captures and shares on its own.
    void Click_Share();
    /// Does nothing; kept for the scene bindings.
    void CaptureAndSave() {}
    /// Waits until the game-over picture's write (if one runs) has finished and logged its outcome.
    /// Main thread; whatever reads the file or the log from outside the game calls it first.
    static void WaitForScreenshotWrite();
    /// The screenshot file: the data folder's "ScreenShot.png".
    static std::filesystem::path ScreenshotPath();
    /// The rectangle of a capture `designHeight` tall (design units), centred on a W × H screen and
    /// raised by `raise` screen pixels. Pure.
    static CaptureRect CaptureRectFor(int screenWidth, int screenHeight, float designHeight, float raise);
    /// The picture in the file at its own size, or nullptr (the error logged) when it is missing
    /// or unreadable.
    static std::shared_ptr<mb::render::Sprite> LoadTextureFromFile(const std::string& filePath);
    /// Opens the share sheet for the one file with "image/*", the message and the share title.
    static void shareScreenshotWithMessage(const std::string& path, const std::string& message);
    /// The same with an empty message; nothing calls it.
    static void shareScreenshot(const std::string& path);

private:
    mb::engine::Sequence takeScreenshotAndSave();
    mb::engine::Sequence CRT_shareScreenshot();
};
