// Language switch benchmark: with the game scene loaded, switches the language through all 19
// codes and times each switch as a player sees it: every binder applied again and the next
// frame drawn (texts are shaped and rendered into their textures on that frame).
//   text_bench [rounds=3]
#include "Script/CS_GameInstance.h"
#include "Script/LocalizedText.h"
#include "app/App.h"
#include "app/HeadlessDriver.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Lookup.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const auto folder = std::filesystem::temp_directory_path() / ("mb-text-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    mb::log::SetStderr(false);
    Options options;
    std::string error;
    // Every frame is drawn: the switch is measured up to the pixels.
    if (!ParseOptions({"--headless", "--draw-every-frame", "--data-dir", folder.string()}, options, error)) return 1;
    {
        App app(options);
        if (!app.Init(error)) {
            std::fprintf(stderr, "init: %s\n", error.c_str());
            return 1;
        }
        HeadlessDriver driver(app);
        for (int i = 0; i < 600 && !mb::engine::SceneManager::GetSceneByName("Scene_Game"); ++i) driver.RunFrames(1);
        driver.RunFrames(120);   // the fade is over, every text is drawn once
        const size_t texts = mb::ui::ShownTexts().size();

        // The same frame with nothing changed, to set the switch's own cost apart.
        std::vector<double> plain;
        for (int i = 0; i < 60; ++i) {
            const auto t0 = Clock::now();
            driver.RunFrames(1);
            plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(plain.begin(), plain.end());

        std::vector<double> ms;
        CS_GameInstance& root = *CS_GameInstance::GameInstance;
        for (int r = 0; r < rounds; ++r) {
            for (const std::string& code : root.all_LocaleCode) {
                const auto t0 = Clock::now();
                root.LocaleCode = code;
                root.save_Common.LocaleCode = code;
                RefreshAllTextBinders();
                driver.RunFrames(1);
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        }
        std::sort(ms.begin(), ms.end());
        std::printf("language switch with %zu texts shown: median %.2f ms, worst %.2f ms (%zu switches, "
                    "binders applied and the next frame drawn); a frame with no change: median %.2f ms\n",
                    texts, ms[ms.size() / 2], ms.back(), ms.size(), plain[plain.size() / 2]);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
