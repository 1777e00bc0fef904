// The event file is written with POSIX write() on an O_APPEND descriptor: a line goes out in
// one call and is on disk when Append returns (no user-space buffer to flush). When a write
// fails part-way, the next successful append starts with a newline so the torn line cannot
// swallow the next one.
#include "platform/sdk/EventLog.h"

#include "platform/log/Log.h"

#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace mb::sdk {

EventLog::EventLog(std::filesystem::path file) : file_(std::move(file)) {}

EventLog::~EventLog() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

bool EventLog::Append(const nlohmann::json& event) {
    // Replace, not throw, on bad UTF-8: event values can carry a player's text.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';

    std::lock_guard lock(mutex_);
    std::string error;
    if (!OpenLocked()) {
        error = std::generic_category().message(errno);
    } else {
        if (unfinished_) line.insert(line.begin(), '\n');
        if (WriteAllLocked(line)) {
            unfinished_ = false;
            failing_ = false;
            return true;
        }
        error = std::generic_category().message(errno);
        unfinished_ = true;
        CloseLocked(); // reopen next time: the file may have been replaced or the disk freed
    }
    if (!failing_) {
        failing_ = true;
        mb::log::Error("event log: cannot write to " + file_.string() + ": " + error);
    }
    return false;
}

bool EventLog::OpenLocked() {
    if (fd_ >= 0) return true;
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    return fd_ >= 0;
}

bool EventLog::WriteAllLocked(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void EventLog::CloseLocked() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::vector<nlohmann::json> EventLog::ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_discarded()) {
            mb::log::Warning("event log: line " + std::to_string(number) + " of " + file.string() + " is not JSON");
            continue;
        }
        lines.push_back(std::move(value));
    }
    return lines;
}

} // namespace mb::sdk
