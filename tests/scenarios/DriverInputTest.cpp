// Driver lines and command-line options come from outside: every line gets one answer, a line
// the driver cannot act on gets ok:false with an error and changes nothing, and the driver
// serves the next line as before. A run whose input closes does not outlive it.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/firebase/Backend.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>

using nlohmann::json;

namespace {

const std::string kBinary = std::string(MB_BINARY_DIR) + "/app/mergebox";

class DriverInput : public DriverFixture {
protected:
    void StartGameScene() {
        Start({"--size", "180x320"});
        for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
        ASSERT_NE(CS_PlayController::PlayController.get(), nullptr) << "the game scene never loaded";
    }
};

TEST_F(DriverInput, HostileLinesAreRefusedAndTheNextCommandStillWorks) {
    const std::string hostile[] = {
        // not a command
        "not json", "[1]", "42", R"("frames")", R"({"op":"frames","n":5)", R"({})", R"({"op":{}})", R"({"op":7})",
        // frames
        R"({"op":"frames"})", R"({"op":"frames","n":"5"})", R"({"op":"frames","n":-5})", R"({"op":"frames","n":1e30})",
        R"({"op":"frames","n":2.5})", R"({"op":"frames","n":null})", R"({"op":"frames","n":[1]})",
        R"({"op":"frames","n":1e400})",
        // the pointer: types, an unknown action, and places off the 180 x 320 screen
        R"({"op":"pointer","action":"down","x":"a","y":5})", R"({"op":"pointer","action":"down","x":{},"y":5})",
        R"({"op":"pointer","action":5,"x":1,"y":5})", R"({"op":"pointer","action":"down","x":1})",
        R"({"op":"pointer","action":"down","x":-1,"y":5})", R"({"op":"pointer","action":"move","x":5,"y":-0.5})",
        R"({"op":"pointer","action":"up","x":180,"y":5})", R"({"op":"pointer","action":"down","x":5,"y":320})",
        R"({"op":"pointer","action":"down","x":1e30,"y":-1e30})",
        // other input
        R"({"op":"key","key":5})", R"({"op":"key","key":{}})", R"({"op":"focus","value":"true"})",
        R"({"op":"pause","value":1})", R"({"op":"click","name":{}})", R"({"op":"click","name":7})",
        R"({"op":"key","key":"Backspace"})", R"({"op":"text"})", R"({"op":"text","text":5})",
        R"({"op":"text","text":null})", R"({"op":"text","text":["a"]})", "{\"op\":\"text\",\"text\":\"a\xff\"}",
        R"({"op":"text","text":"\ud800"})", R"({"op":"text","text":")" + std::string(1001, 'a') + R"("})",
        R"({"op":"screenshot","path":5})", R"({"op":"screenshot","path":""})", R"({"op":"errorPopup","code":5})",
        // the local backend's hooks
        R"({"op":"backend","failNext":"*","count":1e30})", R"({"op":"backend","failNext":"*","count":-5})",
        R"({"op":"backend","failNext":"*","count":"2"})", R"({"op":"backend","failNext":"*"})",
        R"({"op":"backend","failNext":{},"count":1})", R"({"op":"backend","delay":-1e30})",
        R"({"op":"backend","delay":1.5})", R"({"op":"backend","offline":"yes"})",
        R"({"op":"backend","offline":true,"delay":-1})",   // refused whole: the backend stays online
        R"({"op":"database","tree":"text"})",
        // the board
        R"({"op":"place","level":99})", R"({"op":"place","level":-1})", R"({"op":"place","level":1.5})",
        R"({"op":"place","level":"2"})", R"({"op":"place","x":1e30})", R"({"op":"place","y":"0"})",
        R"({"op":"place","vx":1e9})", R"({"op":"place","firstContact":"yes"})",
        R"({"op":"tuning","bubble_Size_Percent":"50"})", R"({"op":"tuning","bubble_7_Interval":-1e30})",
    };
    StartGameScene();
    const json before = State();
    for (const std::string& line : hostile) {
        SCOPED_TRACE(line);
        const json answer = driver->Handle(line);
        EXPECT_EQ(answer["ok"], false) << answer;
        EXPECT_TRUE(answer["error"].is_string() && !answer["error"].get<std::string>().empty()) << answer;
        const json state = State();
        EXPECT_EQ(state["frame"], before["frame"]);
        EXPECT_EQ(state["pieces"], before["pieces"]);
    }
    EXPECT_TRUE(app->backend()->IsReachable());
    EXPECT_EQ(CS_FirebaseController::FirebaseController->bubble_Size_Percent, 100.0f);
    EXPECT_EQ(CS_FirebaseController::FirebaseController->bubble_7_Interval, 10);
    // The last pixel of the screen is still on it, and time goes on.
    Send({{"op", "pointer"}, {"action", "move"}, {"x", 179.5}, {"y", 319.5}});
    EXPECT_EQ(Frames(2)["frame"], before["frame"].get<int>() + 2);
}

TEST_F(DriverInput, EveryLineIsAnsweredABlankOneToo) {
    Start();
    std::istringstream in("\n   \n\t\r\n{\"op\":\"frames\",\"n\":3}\n{\"op\":\"quit\"}\n{\"op\":\"state\"}\n");
    std::ostringstream out;
    driver->Run(in, out);
    std::istringstream answers(out.str());
    std::vector<json> lines;
    for (std::string line; std::getline(answers, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 5u) << out.str();   // nothing after "quit"
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)]["ok"], false);
        EXPECT_TRUE(lines[static_cast<size_t>(i)]["error"].is_string());
    }
    EXPECT_EQ(lines[3]["frame"], 3);
    EXPECT_EQ(lines[4]["ok"], true);
}

TEST_F(DriverInput, BadCommandLinesAreRefused) {
    const std::vector<std::string> bad[] = {
        {"--data-dir", ""}, {"--settings", ""}, {"--assets", ""}, {"--data-dir"},
        {"--size", "0x0"}, {"--size", "-540x960"}, {"--size", "540x-960"}, {"--size", "540x0"},
        {"--size", "15x960"}, {"--size", "8193x960"}, {"--size", "540x99999999999999999999"},
        {"--size", "540x960x2"}, {"--size", "540.5x960"}, {"--size", "x"}, {"--size", ""},
        {"--seed", "-1"}, {"--seed", "99999999999999999999999"}, {"--seed", "7.5"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Options options;
        std::string error;
        EXPECT_FALSE(ParseOptions(args, options, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(options.width, 540);
        EXPECT_EQ(options.height, 960);
        EXPECT_TRUE(options.dataDir.empty());
    }
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--size", "16x8192"}, options, error)) << error;
    EXPECT_EQ(options.width, 16);
    EXPECT_EQ(options.height, 8192);
}

TEST_F(DriverInput, AnEmptyDataFolderEndsTheBinaryWithUsage) {
    std::filesystem::create_directories(folder);
    const auto err = folder / "err.txt";
    const std::string command = kBinary + " --headless --data-dir '' < /dev/null > /dev/null 2> " + err.string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_NE(text.str().find("--data-dir"), std::string::npos) << text.str();
}

/// Starts the binary headless on a pipe; its answers go to `out`.
pid_t Spawn(const std::filesystem::path& data, const std::filesystem::path& out, int& input) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[0], 0);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        const int e = ::open("/dev/null", O_WRONLY);
        ::dup2(e, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(kBinary.c_str(), kBinary.c_str(), "--headless", "--data-dir", data.c_str(), "--size", "180x320",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    input = fds[1];
    return pid;
}

/// Waits for the process to end, at most `limit`; kills it when it does not. Its exit status, or -1.
int WaitAtMost(pid_t pid, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

std::vector<json> Answers(const std::filesystem::path& file) {
    std::vector<json> answers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) answers.push_back(json::parse(line));
    return answers;
}

TEST_F(DriverInput, ARunWhoseInputClosesDuringFramesEnds) {
    std::filesystem::create_directories(folder);
    const auto out = folder / "answers.jsonl";
    int input = -1;
    const pid_t pid = Spawn(folder / "data", out, input);
    ASSERT_GT(pid, 0);
    auto send = [&](const std::string& line) {
        ASSERT_EQ(::write(input, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    };
    send("{\"op\":\"frames\",\"n\":10}\n");
    for (int i = 0; i < 6000 && Answers(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Answers(out).size(), 1u) << "the run did not answer its first command";
    // Hours of frames as the last line; the input closes once they run, with nobody left to wait for them.
    send("{\"op\":\"frames\",\"n\":10000000}\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(input);
    const int status = WaitAtMost(pid, std::chrono::seconds(120));
    ASSERT_NE(status, -1) << "the run went on after its input closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<json> answers = Answers(out);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["frame"], 10);
    EXPECT_EQ(answers[1]["ok"], true);
    EXPECT_EQ(answers[1]["stopped"], "input closed");
    EXPECT_LT(answers[1]["frame"].get<int>(), 10000000);
}

TEST_F(DriverInput, FramesFollowedByACommandRunInFullAfterTheInputCloses) {
    std::filesystem::create_directories(folder);
    const auto out = folder / "answers.jsonl";
    int input = -1;
    const pid_t pid = Spawn(folder / "data", out, input);
    ASSERT_GT(pid, 0);
    const std::string lines = "{\"op\":\"frames\",\"n\":90}\n{\"op\":\"state\"}\n";
    ASSERT_EQ(::write(input, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(input);
    const int status = WaitAtMost(pid, std::chrono::seconds(120));
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<json> answers = Answers(out);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["frame"], 90);
    EXPECT_FALSE(answers[0].contains("stopped"));
    EXPECT_EQ(answers[1]["frame"], 90);
}

} // namespace
