// The headless driver: reads one JSON command per line and answers each with one JSON line,
// so that tests and people at a shell can play the game with no window. Input commands
// (pointer, key, text, focus, pause, click) take effect in the next frame's events phase; only
// "frames" advances time, by fixed frames of 1/60 s.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace mb::log { class Capture; }
namespace mb::engine { class Object; }
class App;

/// Thrown by a command to answer {"ok":false,"error":what()}.
struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command's fields, checked before anything acts on them: each throws a DriverError naming
// the field when it is missing, of another JSON type or out of range.
namespace driver {
/// A finite JSON number from `min` to `max`.
double Number(const nlohmann::json& request, const char* name, double min, double max);
/// A whole JSON number from `min` to `max`.
int Whole(const nlohmann::json& request, const char* name, int min, int max);
bool Boolean(const nlohmann::json& request, const char* name);
std::string Text(const nlohmann::json& request, const char* name);
} // namespace driver

/// Where the driver's request lines come from.
class DriverInput {
public:
    virtual ~DriverInput() = default;
    /// The next line, waiting for it; false once the input has ended.
    virtual bool Next(std::string& line) = 0;
    /// Whether the input has ended with no command left in it; never waits.
    virtual bool Drained() { return false; }
};

class HeadlessDriver {
public:
    /// Handles one request; returns the answer's fields ("ok" is added).
    using Command = std::function<nlohmann::json(const nlohmann::json& request)>;
    /// Adds its fields to the answer of "state".
    using StateSection = std::function<void(nlohmann::json& state)>;

    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit HeadlessDriver(App& app);
    ~HeadlessDriver();

    void AddCommand(const std::string& op, Command command);
    void AddStateSection(StateSection section);

    /// Answers one request line.
    nlohmann::json Handle(const std::string& line);
    /// Serves requests until "quit", the end of the input or the game quitting.
    int Run(DriverInput& in, std::ostream& out);
    int Run(std::istream& in, std::ostream& out);
    /// As Run, from a file descriptor (standard input in the game): a "frames" run stops once
    /// that input has closed with no command after it, as nobody is left to wait for it.
    int RunFd(int fd, std::ostream& out);
    bool finished() const { return finished_; }

    /// Advances `n` frames, stopping early when the game quits or the input has drained;
    /// returns the frames run.
    int RunFrames(int n);
    App& app() { return app_; }

private:
    nlohmann::json State();
    void AddCoreCommands();

    App& app_;
    std::map<std::string, Command> commands_;
    std::vector<StateSection> sections_;
    std::unique_ptr<mb::log::Capture> capture_;
    DriverInput* input_ = nullptr;   // while Run serves it
    bool finished_ = false;
};

/// An object's screen rect in pixels (origin top left) as {"x","y","w","h"}; null without a rect.
nlohmann::json ScreenRect(const mb::engine::Object* object);

/// Adds the game's own commands and state sections (registered by each feature).
void AddGameDriverExtensions(HeadlessDriver& driver);
