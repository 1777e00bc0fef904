// Command-line parsing.
#include "app/Options.h"

#include <charconv>

namespace {

// Leaves `width` and `height` alone unless the whole text is a size from 16x16 to 8192x8192.
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const char* begin = text.data();
    int w = 0, h = 0;
    auto [p1, e1] = std::from_chars(begin, begin + x, w);
    auto [p2, e2] = std::from_chars(begin + x + 1, begin + text.size(), h);
    if (e1 != std::errc() || e2 != std::errc() || p1 != begin + x || p2 != begin + text.size()) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

} // namespace

const char* UsageText() {
    return "usage: mergebox [--headless [--draw-every-frame]] [--data-dir DIR] [--settings FILE] [--assets DIR] [--lang LOCALE]\n"
           "                [--seed N] [--switch NAME=VALUE]... [--size WxH] [--platform editor|android]\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // An empty folder or file would quietly mean the default, for a data folder the player's own.
        auto path = [&](std::filesystem::path& out) {
            std::string text;
            if (!value(text)) return false;
            if (text.empty()) {
                error = a + " needs a path, not an empty one";
                return false;
            }
            out = text;
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (!path(o.dataDir)) return false;
        } else if (a == "--settings") {
            if (!path(o.settingsFile)) return false;
        } else if (a == "--assets") {
            if (!path(o.assetsDir)) return false;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t seed = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (ec != std::errc() || p != v.data() + v.size()) {
                error = "--seed takes a whole number";
                return false;
            }
            o.seed = seed;
        } else if (a == "--switch") {
            if (!value(v)) return false;
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--switch takes NAME=VALUE";
                return false;
            }
            o.switches.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!ParseSize(v, o.width, o.height)) {
                error = "--size takes WxH, such as 540x960";
                return false;
            }
        } else if (a == "--platform") {
            if (!value(v)) return false;
            if (v != "editor" && v != "android") {
                error = "--platform takes editor or android";
                return false;
            }
            o.platform = v;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}
