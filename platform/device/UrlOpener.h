// Opening a store page or a link in the device's browser. Only web addresses are opened:
// the address comes from settings or the network, and must not reach the desktop's opener
// as a file path or an option.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace mb::device {

/// Opens links.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Opens `url` in the browser; false (and one error line) when it is refused or fails. Main thread.
    virtual bool Open(const std::string& url) = 0;
};

/// True for an http or https address without spaces or control characters.
bool IsOpenableUrl(const std::string& url);

/// Hands the address to SDL_OpenURL (which starts the desktop's opener without a shell).
class DesktopUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};

/// Opens nothing and remembers every call, for tests and headless runs.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& url) override;
    /// Every address asked for so far, in order, refused ones included.
    std::vector<std::string> Calls() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

} // namespace mb::device
