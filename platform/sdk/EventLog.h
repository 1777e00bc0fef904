// A JSON-lines event file in the data folder: the stand-in SDKs append what the real ones would
// have sent, one compact JSON object per line, so tests and people can read it back.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <vector>

namespace mb::sdk {

/// Appends JSON lines to one file.
class EventLog {
public:
    /// A log writing to `file`; the file is opened (append mode, 0600) at the first Append.
    explicit EventLog(std::filesystem::path file);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// Writes `event` as one line, on disk when this returns. Any thread. A failure logs one error
    /// (one per run of failures) and returns false; lines written before and after stay whole.
    bool Append(const nlohmann::json& event);

    const std::filesystem::path& File() const { return file_; }

    /// Reads a JSON-lines file back: one value per line, blank lines skipped; a line that does
    /// not parse is left out with a warning. A missing file reads as no lines.
    static std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file);

private:
    bool OpenLocked();
    bool WriteAllLocked(const std::string& bytes);
    void CloseLocked();

    std::filesystem::path file_;
    std::mutex mutex_;
    int fd_ = -1;
    bool failing_ = false;   // the last append failed and was reported
    bool unfinished_ = false; // a failed write may have left part of a line
};

} // namespace mb::sdk
