// The device log: information, warning and error lines in UTF-8.
// Lines go to standard error and, once a file is opened, to a log file in the data folder;
// tests install a capture to read them back. Safe to call from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mb::log {

enum class Level { Info, Warning, Error };

/// One logged line as a capture sees it.
struct Line {
    Level level;
    std::string text;
};

/// Logs an information line.
void Info(std::string_view text);
/// Logs a warning line.
void Warning(std::string_view text);
/// Logs an error line.
void Error(std::string_view text);
void Write(Level level, std::string_view text);

/// Starts appending every line to this file as well; false when it cannot be opened.
bool OpenFile(const std::string& path);
void CloseFile();
/// Turns the copy on standard error on or off (the headless driver keeps it on; tests may mute it).
void SetStderr(bool on);

/// A sink that receives every line; runs on the logging thread, under the log's lock.
using Sink = std::function<void(const Line&)>;
/// Adds a sink and returns its id, for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);

const char* LevelName(Level level);

/// An address as a log line may show it: without its user:password@ part, query and fragment,
/// which may carry a password, a token or a key. Every line that prints an address uses it.
std::string Address(std::string_view url);

/// Collects every line logged while it lives (tests and the headless driver's state).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /// The lines collected so far.
    std::vector<Line> Lines() const;
    /// The lines collected since the last call, which are then forgotten.
    std::vector<Line> Take();
    /// True when some line's text equals `text` exactly.
    bool Contains(std::string_view text) const;
    /// How many lines' texts equal `text` exactly.
    int Count(std::string_view text) const;

private:
    struct State;
    State* state_;
    int sinkId_;
};

} // namespace mb::log
