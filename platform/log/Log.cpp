// The device log's one implementation: a lock, a file, standard error and the capture sinks.
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace mb::log {
namespace {

// Delivers each log line under one mutex to standard error, an open file and the registered sinks,
// in that order. Info, Warning and Error go through Write, and the functions that change the
// outputs take the same mutex, so no output changes while a line is being delivered. Capture
// builds on a sink: its callback appends to a State with a lock of its own, which the reading
// methods also take.
struct Logger {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool toStderr = true;
    int nextSinkId = 1;
    std::map<int, Sink> sinks;
};

// Built on first use, so code that logs during static initialisation finds it ready.
Logger& TheLogger() {
    static Logger logger;
    return logger;
}

} // namespace

const char* LevelName(Level level) {
    switch (level) {
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "info";
}

void Write(Level level, std::string_view text) {
    Logger& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    const Line line{level, std::string(text)};
    if (logger.toStderr) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.text.c_str());
    }
    if (logger.file) {
        std::fprintf(logger.file, "[%s] %s\n", LevelName(level), line.text.c_str());
        // Flushed line by line, so what was logged before a crash has already left the process.
        std::fflush(logger.file);
    }
    // Sinks run in the order of their ids. The mutex is not recursive, so a sink must not log, nor
    // add or remove sinks.
    for (auto& [id, sink] : logger.sinks) {
        sink(line);
    }
}

void Info(std::string_view text) { Write(Level::Info, text); }
void Warning(std::string_view text) { Write(Level::Warning, text); }
void Error(std::string_view text) { Write(Level::Error, text); }

bool OpenFile(const std::string& path) {
    Logger& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    if (logger.file) {
        std::fclose(logger.file);
    }
    // The previous file is already closed here, so a failed open leaves no log file at all.
    logger.file = std::fopen(path.c_str(), "a");
    return logger.file != nullptr;
}

void CloseFile() {
    Logger& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    if (logger.file) {
        std::fclose(logger.file);
        logger.file = nullptr;
    }
}

void SetStderr(bool on) {
    Logger& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    logger.toStderr = on;
}

int AddSink(Sink sink) {
    Logger& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    const int id = logger.nextSinkId++;
    logger.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    Logger& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    logger.sinks.erase(id);
}

struct Capture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
    size_t taken = 0;
};

Capture::Capture() : state_(new State) {
    State* state = state_;
    sinkId_ = AddSink([state](const Line& line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(line);
    });
}

Capture::~Capture() {
    // Must come before the delete: RemoveSink waits for the log's lock, so afterwards no thread
    // can still be inside the callback that uses the state.
    RemoveSink(sinkId_);
    delete state_;
}

std::vector<Line> Capture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<Line> Capture::Take() {
    std::lock_guard lock(state_->mutex);
    // Only the index moves and the lines stay stored, so Lines and Count still see them. With 5
    // lines and taken at 3, this returns the last 2 and sets taken to 5.
    std::vector<Line> fresh(state_->lines.begin() + static_cast<long>(state_->taken), state_->lines.end());
    state_->taken = state_->lines.size();
    return fresh;
}

bool Capture::Contains(std::string_view text) const { return Count(text) > 0; }

int Capture::Count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                          [&](const Line& line) { return line.text == text; }));
}

} // namespace mb::log

namespace mb::log {

std::string Address(std::string_view url) {
    // The query and the fragment go first: a '@' or '/' inside them says nothing about the host.
    url = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    // The last '@' ends the user part, even past a '/': a password written with a bare '/' or '@'
    // must not reach the log. Our own paths percent-encode '@', so none is lost.
    const size_t at = url.rfind('@');
    std::string out(url.substr(0, hostStart));
    out += url.substr(at == std::string_view::npos || at < hostStart ? hostStart : at + 1);
    return out;
}

} // namespace mb::log
