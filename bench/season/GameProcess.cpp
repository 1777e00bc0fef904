// Child processes on pipes for the season benchmark. Pipes are opened close-on-exec, so a game
// never holds another game's input open (its end of input would never come).
#include "bench/season/GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace season {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

GameProcess::~GameProcess() {
    Kill();
    CloseFd(in_);
    CloseFd(out_);
}

bool GameProcess::Spawn(const std::filesystem::path& binary, const std::vector<std::string>& args,
                        const std::filesystem::path& stderrFile, std::string* error) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return *error = Errno("pipe"), false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        *error = Errno("pipe");
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    const int errFd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);

    std::vector<std::string> argStore{binary.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The parent's environment with the silent audio driver in place of any other.
    std::vector<std::string> envStore{"SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) envStore.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (errFd >= 0) ::close(errFd);
    if (rc != 0) {
        *error = "cannot start " + binary.string() + ": " + std::strerror(rc);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
    return true;
}

bool GameProcess::ReadLine(std::string& line, Clock::time_point deadline) {
    for (;;) {
        const auto end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw HarnessError("no answer in time");
        pollfd p{out_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) throw HarnessError(Errno("poll"));
        if (ready <= 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;   // the game closed its output: it ended
        buffer_.append(chunk, static_cast<size_t>(got));
    }
}

json GameProcess::Send(const json& command, std::chrono::milliseconds timeout, const std::string& step) {
    if (in_ < 0 || out_ < 0) throw HarnessError(step + ": the game is not running");
    const std::string text = command.dump() + "\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw HarnessError(step + ": the game no longer reads its input");
        done += static_cast<size_t>(n);
    }
    std::string line;
    try {
        if (!ReadLine(line, Clock::now() + timeout)) throw HarnessError("the game ended");
    } catch (const HarnessError& e) {
        throw HarnessError(step + ": " + e.what() + " (" + command.dump() + ")");
    }
    json answer = json::parse(line, nullptr, false);
    if (!answer.is_object()) throw HarnessError(step + ": an answer that is not a JSON object");
    return answer;
}

json GameProcess::Must(const json& command, std::chrono::milliseconds timeout, const std::string& step) {
    json answer = Send(command, timeout, step);
    if (!answer.value("ok", false)) {
        throw HarnessError(step + ": " + command.dump() + " refused: " + answer.value("error", std::string("?")));
    }
    return answer;
}

int GameProcess::Quit() {
    if (pid_ < 0) return -1;
    if (in_ >= 0) {
        try {
            Send({{"op", "quit"}}, std::chrono::seconds(10), "quit");
        } catch (const HarnessError&) {
            // Killed below when it does not end by itself.
        }
    }
    CloseFd(in_);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            CloseFd(out_);
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    CloseFd(out_);
    return -1;
}

void GameProcess::Kill() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

} // namespace season
