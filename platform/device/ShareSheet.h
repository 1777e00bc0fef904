// The native share sheet: hands one file, with its MIME type, a message and a title, to
// whatever the device shares with. On the desktop the message goes to the clipboard and the
// picture opens in the default viewer; headless runs and tests record the calls.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace mb::device {

/// What a share asks for.
struct ShareRequest {
    std::filesystem::path file;
    std::string mimeType;
    std::string message;
    std::string title;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    /// Shares the file; the outcome is not reported (nobody waits for it). Main thread.
    virtual void Share(const ShareRequest& request) = 0;
};

/// Puts the message on the clipboard and opens the file with the desktop's default viewer.
class DesktopShareSheet final : public ShareSheet {
public:
    void Share(const ShareRequest& request) override;
};

/// Shares nothing and remembers every call.
class RecordingShareSheet final : public ShareSheet {
public:
    void Share(const ShareRequest& request) override;
    std::vector<ShareRequest> Calls() const;

private:
    mutable std::mutex mutex_;
    std::vector<ShareRequest> calls_;
};

} // namespace mb::device
