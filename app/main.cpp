// mergebox: the game in a window, or headless for tests (--headless, commands on standard input).
#include "app/App.h"
#include "app/HeadlessDriver.h"
#include "platform/log/Log.h"

#include <iostream>

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << error << '\n' << UsageText();
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    App app(options);
    if (!app.Init(error)) {
        mb::log::Error(error);
        return 1;
    }
    if (options.headless) {
        HeadlessDriver driver(app);
        return driver.RunFd(0, std::cout);   // standard input, read so that its closing is seen mid-run
    }
    return app.RunWindowed();
}
