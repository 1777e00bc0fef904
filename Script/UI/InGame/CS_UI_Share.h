// The game-over screenshot: at the end of the frame in which the game ended, the drawn screen is
// written to "ScreenShot.png" in the data folder, and at the end of the next frame the game-over
// chain goes on. A capture that cannot be written is logged and the chain goes on all the same,
// so a full disk or a bad data folder never leaves the game without its panel.
#pragma once

#include "platform/engine/Component.h"

#include <filesystem>

class CS_UI_Share : public mb::engine::Component {
public:
    static constexpr const char* kFileName = "ScreenShot.png";

    /// Starts the capture sequence; it hands over to CS_PlayController::GameOver_AfterScreenshot
    /// two end-of-frames later. Main thread; the object must be active (else nothing starts).
    void TakeScreenshot();
    /// The screenshot file: the data folder's "ScreenShot.png".
    static std::filesystem::path ScreenshotPath();

private:
    mb::engine::Sequence takeScreenshotAndSave();
};
