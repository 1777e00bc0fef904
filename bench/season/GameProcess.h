// One headless game as a child process, driven through its standard input and output: one JSON
// command a line, one JSON answer a line. Every wait has a deadline, so a stuck or dead game
// ends the step with an error instead of hanging the benchmark.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace season {

/// A step of the harness that could not be done (no answer in time, a dead game, a refusal).
struct HarnessError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The child's pipes and process id; the process is killed when the object goes.
class GameProcess {
public:
    GameProcess() = default;
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    /// Starts `binary` with `args` and SDL_AUDIODRIVER=dummy; its standard error goes to
    /// `stderrFile`. False with `error` when it cannot be started.
    bool Spawn(const std::filesystem::path& binary, const std::vector<std::string>& args,
               const std::filesystem::path& stderrFile, std::string* error);
    /// Sends one command and waits for its answer; throws HarnessError naming `step` when no
    /// answer arrives within `timeout` or the game is gone. The answer may carry ok:false.
    nlohmann::json Send(const nlohmann::json& command, std::chrono::milliseconds timeout, const std::string& step);
    /// As Send, and an answer with ok:false is an error too.
    nlohmann::json Must(const nlohmann::json& command, std::chrono::milliseconds timeout, const std::string& step);
    /// Asks the game to quit, closes its input and waits a bounded time; kills it after that.
    /// Returns the exit status as waitpid gave it, or -1 when it had to be killed.
    int Quit();
    pid_t Pid() const { return pid_; }

private:
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline);
    void Kill();

    pid_t pid_ = -1;
    int in_ = -1;    // the game's standard input
    int out_ = -1;   // the game's standard output
    std::string buffer_;
};

} // namespace season
