// The driver's core commands and the common part of its state.
#include "app/HeadlessDriver.h"

#include "Script/CS_GameInstance.h"
#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Lookup.h"

#include <istream>
#include <ostream>

using namespace mb;
using nlohmann::json;

namespace {

double Number(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_number()) throw DriverError(std::string("\"") + name + "\" must be a number");
    return it->get<double>();
}

bool Boolean(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_boolean()) throw DriverError(std::string("\"") + name + "\" must be true or false");
    return it->get<bool>();
}

std::string Text(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_string()) throw DriverError(std::string("\"") + name + "\" must be a string");
    return it->get<std::string>();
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
    throw DriverError("unknown key " + name);
}

} // namespace

HeadlessDriver::HeadlessDriver(App& app) : app_(app), capture_(std::make_unique<log::Capture>()) {
    AddCoreCommands();
    AddGameDriverExtensions(*this);
}

HeadlessDriver::~HeadlessDriver() = default;

void HeadlessDriver::AddCommand(const std::string& op, Command command) { commands_[op] = std::move(command); }

void HeadlessDriver::AddStateSection(StateSection section) { sections_.push_back(std::move(section)); }

void HeadlessDriver::RunFrames(int n) {
    for (int i = 0; i < n && !app_.quitRequested(); ++i) app_.Frame(kFrameSeconds);
}

void HeadlessDriver::AddCoreCommands() {
    using Type = engine::InputEvent::Type;
    AddCommand("frames", [this](const json& r) {
        const double n = Number(r, "n");
        if (n < 0 || n > 1e7 || n != static_cast<int>(n)) throw DriverError("\"n\" must be a whole number from 0");
        RunFrames(static_cast<int>(n));
        return json{{"frame", engine::Time::frameCount()}};
    });
    AddCommand("pointer", [this](const json& r) {
        const std::string action = Text(r, "action");
        const Vec2 at{static_cast<float>(Number(r, "x")), static_cast<float>(Number(r, "y"))};
        Type type;
        if (action == "down") type = Type::PointerDown;
        else if (action == "move") type = Type::PointerMove;
        else if (action == "up") type = Type::PointerUp;
        else throw DriverError("\"action\" must be down, move or up");
        app_.engine().PostEvent({type, at});
        return json::object();
    });
    AddCommand("key", [this](const json& r) {
        app_.engine().PostEvent({Type::KeyDown, {}, KeyNamed(Text(r, "key"))});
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
        if (r.contains("offline")) hooks->SetOffline(Boolean(r, "offline"));
        if (r.contains("failNext")) hooks->FailNext(Text(r, "failNext"), static_cast<int>(Number(r, "count")));
        if (r.contains("delay")) hooks->DelayAnswers(static_cast<int>(Number(r, "delay")));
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

int HeadlessDriver::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!finished_ && !app_.quitRequested() && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << Handle(line).dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        out.flush();
    }
    return 0;
}
