// The driver's core commands, the common part of its state and the reading of its input lines.
#include "app/HeadlessDriver.h"

#include "Script/CS_GameInstance.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "app/App.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Lookup.h"

#include <cerrno>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace mb;
using nlohmann::json;

namespace {

constexpr int kMaxBackendCount = 1'000'000;
// More than any keyboard sends at once; keeps a hostile line from growing a field without end.
constexpr size_t kMaxTypedBytes = 1000;

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

// 1e+30 rather than 1000000000000000019884624838656.
std::string Shown(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Copying or walking a value recurses once per level, so a hostile depth would end the process.
constexpr size_t kMaxDepth = 100;

bool DeeperThan(const json& value, size_t limit) {
    std::vector<std::pair<const json*, size_t>> open{{&value, 1}};
    while (!open.empty()) {
        auto [v, depth] = open.back();
        open.pop_back();
        if (!v->is_structured()) continue;
        if (depth > limit) return true;
        for (const json& child : *v) open.emplace_back(&child, depth + 1);
    }
    return false;
}

void CollectActive(const engine::Object& object, json& names) {
    if (!object.activeInHierarchy()) return;
    if (!object.name().empty()) names.push_back(object.name());
    for (auto& child : object.children()) CollectActive(*child, names);
}

engine::Key KeyNamed(const std::string& name) {
    if (name == "back") return engine::Key::Back;
    if (name == "left") return engine::Key::Left;
    if (name == "right") return engine::Key::Right;
    if (name == "up") return engine::Key::Up;
    if (name == "down") return engine::Key::Down;
    if (name == "a") return engine::Key::A;
    if (name == "backspace") return engine::Key::Backspace;
    if (name == "enter") return engine::Key::Enter;
    throw DriverError("unknown key " + name);
}

// Lines read straight from a file descriptor, so that whether more input is coming can be
// asked between frames without waiting (a stream's own buffer would hide that).
class FdInput : public DriverInput {
public:
    explicit FdInput(int fd) : fd_(fd) {}

    bool Next(std::string& line) override {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            if (ended_) {
                if (buffer_.empty()) return false;
                line = std::move(buffer_);   // a last line without its newline
                buffer_.clear();
                return true;
            }
            ReadSome();
        }
    }

    bool Drained() override {
        while (!ended_) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return false;   // open, nothing sent yet
            ReadSome();
            if (!ended_) return false;      // more input arrived: a command may follow
        }
        return buffer_.find_first_not_of(" \t\r\n") == std::string::npos;
    }

private:
    void ReadSome() {
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got > 0) {
                buffer_.append(chunk, static_cast<size_t>(got));
                return;
            }
            if (got < 0 && errno == EINTR) continue;
            ended_ = true;   // the end, or an input that cannot be read any more
            return;
        }
    }

    int fd_;
    std::string buffer_;
    bool ended_ = false;
};

class StreamInput : public DriverInput {
public:
    explicit StreamInput(std::istream& in) : in_(in) {}
    bool Next(std::string& line) override { return static_cast<bool>(std::getline(in_, line)); }

private:
    std::istream& in_;
};

} // namespace

namespace driver {

double Number(const json& request, const char* name, double min, double max) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_number()) throw DriverError(Quoted(name) + " must be a number");
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < min || value > max) {
        throw DriverError(Quoted(name) + " must be from " + Shown(min) + " to " + Shown(max) + ", not " + Shown(value));
    }
    return value;
}

int Whole(const json& request, const char* name, int min, int max) {
    const double value = Number(request, name, min, max);
    if (value != std::floor(value)) throw DriverError(Quoted(name) + " must be a whole number, not " + Shown(value));
    return static_cast<int>(value);
}

bool Boolean(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_boolean()) throw DriverError(Quoted(name) + " must be true or false");
    return it->get<bool>();
}

std::string Text(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_string()) throw DriverError(Quoted(name) + " must be a string");
    return it->get<std::string>();
}

} // namespace driver

using driver::Boolean;
using driver::Number;
using driver::Text;
using driver::Whole;

HeadlessDriver::HeadlessDriver(App& app) : app_(app), capture_(std::make_unique<log::Capture>()) {
    AddCoreCommands();
    AddGameDriverExtensions(*this);
}

HeadlessDriver::~HeadlessDriver() = default;

void HeadlessDriver::AddCommand(const std::string& op, Command command) { commands_[op] = std::move(command); }

void HeadlessDriver::AddStateSection(StateSection section) { sections_.push_back(std::move(section)); }

int HeadlessDriver::RunFrames(int n) {
    int i = 0;
    for (; i < n && !app_.quitRequested() && !(input_ && input_->Drained()); ++i) app_.Frame(kFrameSeconds);
    return i;
}

void HeadlessDriver::AddCoreCommands() {
    using Type = engine::InputEvent::Type;
    AddCommand("frames", [this](const json& r) {
        const int n = Whole(r, "n", 0, 10'000'000);
        json answer = {{"frame", 0}};
        if (RunFrames(n) < n && input_ && input_->Drained()) answer["stopped"] = "input closed";
        // Whoever drives the game reads its files and log after this answer: no write is left halfway.
        CS_UI_Share::WaitForScreenshotWrite();
        answer["frame"] = engine::Time::frameCount();
        return answer;
    });
    AddCommand("pointer", [this](const json& r) {
        const std::string action = Text(r, "action");
        Type type;
        if (action == "down") type = Type::PointerDown;
        else if (action == "move") type = Type::PointerMove;
        else if (action == "up") type = Type::PointerUp;
        else throw DriverError("\"action\" must be down, move or up");
        const auto screen = device::Device::Current().GetScreenSize();
        const double x = Number(r, "x", -1e9, 1e9), y = Number(r, "y", -1e9, 1e9);
        // The last pixel ends at the width: x == width is already outside.
        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
            throw DriverError("the pointer (" + Shown(x) + ", " + Shown(y) + ") is outside the " +
                              std::to_string(screen.width) + "x" + std::to_string(screen.height) + " screen");
        }
        app_.engine().PostEvent({type, Vec2{static_cast<float>(x), static_cast<float>(y)}});
        return json::object();
    });
    AddCommand("key", [this](const json& r) {
        app_.engine().PostEvent({Type::KeyDown, {}, KeyNamed(Text(r, "key"))});
        return json::object();
    });
    AddCommand("text", [this](const json& r) {
        const std::string typed = Text(r, "text");
        if (typed.size() > kMaxTypedBytes) {
            throw DriverError("\"text\" holds at most " + std::to_string(kMaxTypedBytes) + " bytes, not " +
                              std::to_string(typed.size()));
        }
        if (!ui::IsWellFormedUtf8(typed)) throw DriverError("\"text\" is not well-formed UTF-8");
        // Typed as a keyboard would: the focused field filters it, and without one it goes nowhere.
        app_.engine().PostEvent({.type = Type::Action, .action = [] {
                                     if (!ui::InputField::Focused()) log::Warning("text typed with no input field focused");
                                 }});
        app_.engine().PostEvent({.type = Type::Text, .text = typed});
        return json::object();
    });
    AddCommand("focus", [this](const json& r) {
        app_.engine().PostEvent({Type::Focus, {}, engine::Key::None, Boolean(r, "value")});
        return json::object();
    });
    AddCommand("pause", [this](const json& r) {
        app_.engine().PostEvent({Type::Pause, {}, engine::Key::None, Boolean(r, "value")});
        return json::object();
    });
    AddCommand("click", [this](const json& r) {
        const std::string name = Text(r, "name");
        if (!ui::FindButton(name)) throw DriverError("no active button on an object named " + name);
        // Like a press and release, the click lands in the next frame's events phase.
        app_.engine().PostEvent({.type = Type::Action, .action = [name] {
                                     if (!ui::PressButton(name)) log::Warning("click on " + name + " was not taken");
                                 }});
        return json::object();
    });
    AddCommand("database", [this](const json& r) {
        firebase::TestHooks* hooks = app_.backend() ? app_.backend()->Hooks() : nullptr;
        if (!hooks) throw DriverError("the database can be set only on the local backend");
        auto it = r.find("tree");
        if (it == r.end()) throw DriverError("\"tree\" is missing");
        if (!hooks->SetTree(*it)) throw DriverError("the tree was refused");
        return json::object();
    });
    AddCommand("backend", [this](const json& r) {
        firebase::TestHooks* hooks = app_.backend() ? app_.backend()->Hooks() : nullptr;
        if (!hooks) throw DriverError("backend hooks exist only on the local backend");
        // Every field is checked before any takes effect, so a refused command changes nothing.
        const std::optional<bool> offline = r.contains("offline") ? std::optional(Boolean(r, "offline")) : std::nullopt;
        const std::optional<std::string> failNext =
            r.contains("failNext") ? std::optional(Text(r, "failNext")) : std::nullopt;
        const int count = failNext ? Whole(r, "count", 0, kMaxBackendCount) : 0;
        const std::optional<int> delay =
            r.contains("delay") ? std::optional(Whole(r, "delay", 0, kMaxBackendCount)) : std::nullopt;
        if (offline) hooks->SetOffline(*offline);
        if (failNext) hooks->FailNext(*failNext, count);
        if (delay) hooks->DelayAnswers(*delay);
        return json{{"requests", hooks->Requests()}};
    });
    AddCommand("state", [this](const json&) { return State(); });
    AddCommand("screenshot", [this](const json& r) {
        const std::string path = Text(r, "path");
        if (!app_.renderer() || !app_.renderer()->SaveScreenshot(path)) throw DriverError("cannot write " + path);
        return json{{"path", path}};
    });
    AddCommand("quit", [this](const json&) {
        finished_ = true;
        return json::object();
    });
}

json HeadlessDriver::State() {
    json state;
    json scenes = json::array();
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
        scenes.push_back(engine::SceneManager::GetSceneAt(i)->name());
    }
    state["scenes"] = scenes;
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    state["activeScene"] = active ? json(active->name()) : json(nullptr);
    state["timeScale"] = engine::Time::timeScale();
    state["clock"] = engine::Time::time().Seconds();
    state["frame"] = engine::Time::frameCount();

    json objects = json::array();
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
        engine::Scene* scene = engine::SceneManager::GetSceneAt(i);
        if (!scene->isLoaded()) continue;
        for (auto& root : scene->rootObjects()) CollectActive(*root, objects);
    }
    state["objects"] = objects;
    json texts = json::object();
    for (const ui::ShownText& shown : ui::ShownTexts()) {
        if (!texts.contains(shown.object->name())) texts[shown.object->name()] = shown.text;
    }
    state["texts"] = texts;

    auto* root = CS_GameInstance::GameInstance.get();
    state["save"] = root ? ToJson(root->save_Common) : json(nullptr);
    state["localeCode"] = root ? json(root->LocaleCode) : json(nullptr);

    if (firebase::TestHooks* hooks = app_.backend() ? app_.backend()->Hooks() : nullptr) {
        state["database"] = hooks->DumpTree();
    }

    json lines = json::array();
    for (auto& line : capture_->Take()) lines.push_back({{"level", log::LevelName(line.level)}, {"text", line.text}});
    state["log"] = lines;

    for (auto& section : sections_) section(state);
    return state;
}

json HeadlessDriver::Handle(const std::string& line) {
    json answer;
    try {
        const json request = json::parse(line);
        if (!request.is_object()) throw DriverError("a command is a JSON object");
        if (DeeperThan(request, kMaxDepth)) {
            throw DriverError("a command nests at most " + std::to_string(kMaxDepth) + " levels");
        }
        const std::string op = Text(request, "op");
        auto it = commands_.find(op);
        if (it == commands_.end()) throw DriverError("unknown op " + op);
        answer = it->second(request);
        if (!answer.is_object()) answer = json::object();
        answer["ok"] = true;
    } catch (const json::exception& e) {
        answer = {{"ok", false}, {"error", std::string("bad JSON: ") + e.what()}};
    } catch (const std::exception& e) {
        answer = {{"ok", false}, {"error", e.what()}};
    }
    return answer;
}

int HeadlessDriver::Run(DriverInput& in, std::ostream& out) {
    input_ = &in;
    std::string line;
    while (!finished_ && !app_.quitRequested() && in.Next(line)) {
        // Every line gets its answer, a blank one too: the client waits for one per line.
        const json answer = line.find_first_not_of(" \t\r") == std::string::npos
                                ? json{{"ok", false}, {"error", "an empty line is no command"}}
                                : Handle(line);
        out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        out.flush();
    }
    input_ = nullptr;
    return 0;
}

int HeadlessDriver::Run(std::istream& in, std::ostream& out) {
    StreamInput input(in);
    return Run(input, out);
}

int HeadlessDriver::RunFd(int fd, std::ostream& out) {
    FdInput input(fd);
    return Run(input, out);
}
