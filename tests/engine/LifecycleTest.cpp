// Component lifecycle order, activation, scenes and weak handles across an unload.
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace mb;
using namespace mb::engine;

namespace {

std::vector<std::string> journal;

class Probe : public Component {
public:
    explicit Probe(std::string tag) : tag_(std::move(tag)) {}
    std::string tag_;

protected:
    void Awake() override { journal.push_back(tag_ + ".Awake"); }
    void OnEnable() override { journal.push_back(tag_ + ".OnEnable"); }
    void OnDisable() override { journal.push_back(tag_ + ".OnDisable"); }
    void Start() override { journal.push_back(tag_ + ".Start"); }
    void Update() override { journal.push_back(tag_ + ".Update"); }
    void FixedUpdate() override { journal.push_back(tag_ + ".FixedUpdate"); }
    void OnApplicationFocus(bool focus) override { journal.push_back(tag_ + ".Focus" + (focus ? "1" : "0")); }
    void OnDestroy() override { journal.push_back(tag_ + ".OnDestroy"); }
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    Engine engine;
};

TEST_F(EngineFixture, SceneLoadsNextFrameAndCallsBackInOrder) {
    SceneManager::Register("A", [](Scene& s) {
        s.CreateObject("one")->AddComponent<Probe>("one");
        s.CreateObject("two")->AddComponent<Probe>("two");
        journal.push_back("built");
    });
    SceneManager::LoadScene("A", LoadMode::Single);
    ASSERT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_FALSE(SceneManager::GetSceneAt(0)->isLoaded());
    EXPECT_TRUE(journal.empty());

    Frame();
    // Fields are set by the builder before any creation callback; starts precede updates.
    // The first frame (1/60 s) holds no physics step (0.02 s).
    const std::vector<std::string> expected = {"built",      "one.Awake", "one.OnEnable", "two.Awake",
                                               "two.OnEnable", "one.Start", "two.Start",   "one.Update",
                                               "two.Update"};
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(SceneManager::GetSceneAt(0)->isLoaded());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "A");

    journal.clear();
    Frame();   // game time 2/60 s > 0.02 s: one physics step before the updates
    EXPECT_EQ(journal, (std::vector<std::string>{"one.FixedUpdate", "two.FixedUpdate", "one.Update", "two.Update"}));
}

TEST_F(EngineFixture, HiddenObjectAwakesWhenFirstShownAndGetsNoCallbacks) {
    Object* hidden = nullptr;
    SceneManager::Register("A", [&](Scene& s) {
        hidden = s.CreateObject("hidden", false);
        hidden->AddComponent<Probe>("h");
    });
    SceneManager::LoadScene("A", LoadMode::Single);
    Frame();
    Frame();
    EXPECT_TRUE(journal.empty());
    engine.PostEvent({InputEvent::Type::Focus, {}, Key::None, false});
    Frame();
    EXPECT_TRUE(journal.empty());

    hidden->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
    journal.clear();
    Frame();
    EXPECT_EQ(journal.front(), "h.Start");
}

TEST_F(EngineFixture, TimeScaleZeroStopsStepsAndGameTime) {
    SceneManager::Register("A", [](Scene& s) { s.CreateObject("p")->AddComponent<Probe>("p"); });
    SceneManager::LoadScene("A", LoadMode::Single);
    Frame();
    Time::SetTimeScale(0);
    const GameTime before = Time::time();
    journal.clear();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Time::time(), before);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.FixedUpdate"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Update"), 10);
}

TEST_F(EngineFixture, StepsFollowGameTimeExactly) {
    SceneManager::Register("A", [](Scene& s) { s.CreateObject("p")->AddComponent<Probe>("p"); });
    SceneManager::LoadScene("A", LoadMode::Single);
    for (int i = 0; i < 60; ++i) Frame();   // one second of game time
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.FixedUpdate"), 50);
    EXPECT_EQ(Time::time(), GameTime::FromSeconds(1.0));
}

TEST_F(EngineFixture, HandlesReadAbsentAfterUnloadAndSingleLoadReplaces) {
    Ref<Probe> handle;
    SceneManager::Register("A", [&](Scene& s) { handle = s.CreateObject("a")->AddComponent<Probe>("a"); });
    SceneManager::Register("B", [](Scene& s) { s.CreateObject("b")->AddComponent<Probe>("b"); });
    SceneManager::LoadScene("A", LoadMode::Single);
    Frame();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->tag_, "a");

    SceneManager::LoadScene("B", LoadMode::Single);
    EXPECT_TRUE(handle);   // the load completes next frame
    Frame();
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a.OnDestroy"), journal.end());
}

TEST_F(EngineFixture, AdditiveScenesUnloadAtOnceOrOnRequest) {
    Ref<Probe> game;
    SceneManager::Register("Master", [](Scene& s) { s.CreateObject("m")->AddComponent<Probe>("m"); });
    SceneManager::Register("Game", [&](Scene& s) { game = s.CreateObject("g")->AddComponent<Probe>("g"); });
    SceneManager::LoadScene("Master", LoadMode::Single);
    Frame();
    SceneManager::LoadScene("Game", LoadMode::Additive);
    ASSERT_NE(SceneManager::GetSceneByName("Game"), nullptr);
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Game")));
    Frame();
    ASSERT_TRUE(game);
    EXPECT_EQ(SceneManager::sceneCount(), 2);

    EXPECT_TRUE(SceneManager::UnloadScene("Game"));
    EXPECT_FALSE(game);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Master");

    SceneManager::LoadScene("Game", LoadMode::Additive);
    Frame();
    ASSERT_TRUE(game);
    AsyncOperation op = SceneManager::UnloadSceneAsync("Game");
    EXPECT_FALSE(op.isDone());
    EXPECT_TRUE(game);
    Frame();
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(game);
}

TEST_F(EngineFixture, ComponentSearchesFollowTheHierarchy) {
    Object* leaf = nullptr;
    Object* root = nullptr;
    SceneManager::Register("A", [&](Scene& s) {
        root = s.CreateObject("root");
        root->AddComponent<Probe>("root");
        Object* hiddenBranch = root->CreateChild("branch", false);
        hiddenBranch->AddComponent<Probe>("branch");
        leaf = hiddenBranch->CreateChild("leaf");
        root->CreateChild("second")->AddComponent<Probe>("second");
    });
    SceneManager::LoadScene("A", LoadMode::Single);
    Frame();
    EXPECT_EQ(leaf->GetComponentInParent<Probe>()->tag_, "branch");
    EXPECT_FALSE(leaf->activeInHierarchy());

    auto tags = [](const std::vector<Probe*>& probes) {
        std::vector<std::string> out;
        for (auto* p : probes) out.push_back(p->tag_);
        return out;
    };
    EXPECT_EQ(tags(root->GetComponentsInChildren<Probe>(true)), (std::vector<std::string>{"root", "branch", "second"}));
    EXPECT_EQ(tags(root->GetComponentsInChildren<Probe>(false)), (std::vector<std::string>{"root", "second"}));
    EXPECT_EQ(FindObject("leaf"), nullptr);   // hidden objects are not found by name
    EXPECT_EQ(FindObject("second")->name(), "second");
}

TEST_F(EngineFixture, WorldTransformComposesParents) {
    Object* child = nullptr;
    SceneManager::Register("A", [&](Scene& s) {
        Object* parent = s.CreateObject("parent");
        parent->transform().localPosition = {10, 0, 0};
        parent->transform().localRotation = 90;
        parent->transform().localScale = {2, 2, 1};
        child = parent->CreateChild("child");
        child->transform().localPosition = {1, 0, 0};
    });
    SceneManager::LoadScene("A", LoadMode::Single);
    Frame();
    const Vec3 p = child->position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    child->SetPosition({10, -4, 0});
    EXPECT_NEAR(child->transform().localPosition.x, -2, 1e-5);
    EXPECT_NEAR(child->transform().localPosition.y, 0, 1e-5);
}

} // namespace

namespace {

TEST_F(EngineFixture, RemovedHooksRunNoMoreAndTheOthersKeepTheirOrder) {
    std::vector<std::string> calls;
    const int first = engine.AddHooks({.render = [&] { calls.push_back("first"); }});
    engine.AddHooks({.render = [&] { calls.push_back("second"); }});
    const int third = engine.AddHooks({.render = [&] { calls.push_back("third"); }});
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    calls.clear();
    engine.RemoveHooks(first);
    engine.RemoveHooks(third);
    engine.RemoveHooks(12345);   // an unknown id changes nothing
    Frame();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "second"}));
}

} // namespace

// Components that appear mid-frame: each must start in the first start pass after it woke, in
// creation order, before its own first per-step or per-frame callback.
class Actor : public Component {
public:
    Actor(std::string tag, std::function<void(const std::string&)> act) : tag_(std::move(tag)), act_(std::move(act)) {}

protected:
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void FixedUpdate() override { Log("FixedUpdate"); }

private:
    void Log(const std::string& what) {
        journal.push_back(tag_ + "." + what);
        if (act_) act_(what);
    }
    std::string tag_;
    std::function<void(const std::string&)> act_;
};

TEST(StartPass, ComponentsAppearingDuringAFrameStartAtTheNextStartPass) {
    struct Case {
        const char* name;
        const char* trigger;   // the callback of "a" that brings "n" in, on its first call
        bool showOlder;        // show a hidden component created before "a" instead of adding one
        std::vector<std::vector<std::string>> frames;   // journal of each frame from the first
    };
    // Frames are 1/60 s and steps 0.02 s: the first frame holds no step, the second one.
    const std::vector<Case> cases = {
        {"added in Update starts first thing next frame", "Update", false,
         {{"a.Start", "a.Update"}, {"n.Start", "a.FixedUpdate", "n.FixedUpdate", "a.Update", "n.Update"}}},
        {"added in a step starts before the frame's updates", "FixedUpdate", false,
         {{"a.Start", "a.Update"}, {"a.FixedUpdate", "n.Start", "a.Update", "n.Update"}}},
        {"added in Start starts in the same pass", "Start", false,
         {{"a.Start", "n.Start", "a.Update", "n.Update"}}},
        {"an older one shown in Start waits for the next pass", "Start", true,
         {{"a.Start", "z.Start", "n.Start", "n.Update", "a.Update", "z.Update"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Engine engine;
        bool fired = false;
        SceneManager::Register("S", [&](Scene& s) {
            Object* older = s.CreateObject("older", false);
            older->AddComponent<Actor>("n", nullptr);
            Object* host = s.CreateObject("host");
            host->AddComponent<Actor>("a", [&, host, older](const std::string& what) {
                if (fired || what != c.trigger) return;
                fired = true;
                if (c.showOlder) older->SetActive(true);
                else host->AddComponent<Actor>("n", nullptr);
            });
            s.CreateObject("later")->AddComponent<Actor>(c.showOlder ? "z" : "", nullptr);
        });
        SceneManager::LoadScene("S", LoadMode::Single);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            journal.clear();
            engine.RunFrame(1.0 / 60.0);
            std::vector<std::string> seen;
            for (const std::string& line : journal)
                if (line[0] != '.') seen.push_back(line);   // the untagged bystander
            EXPECT_EQ(seen, c.frames[f]) << "frame " << f + 1;
        }
        EXPECT_TRUE(fired);
    }
}

TEST(StartPass, DisabledAndDestroyedComponentsWaitingToStartDoNotHoldUpTheOthers) {
    journal.clear();
    Engine engine;
    Object* host = nullptr;
    Object* brief = nullptr;
    SceneManager::Register("A", [&](Scene& s) { host = s.CreateObject("host"); });
    SceneManager::Register("B", [&](Scene& s) { brief = s.CreateObject("brief"); });
    SceneManager::LoadScene("A", LoadMode::Single);
    engine.RunFrame(1.0 / 60.0);
    SceneManager::LoadScene("B", LoadMode::Additive);
    engine.RunFrame(1.0 / 60.0);
    journal.clear();

    // Between frames: three components wake; one is switched off, one goes with its scene.
    Actor* off = host->AddComponent<Actor>("off", nullptr);
    off->SetEnabled(false);
    brief->AddComponent<Actor>("gone", nullptr);
    host->AddComponent<Actor>("on", nullptr);
    ASSERT_TRUE(SceneManager::UnloadScene("B"));
    engine.RunFrame(1.0 / 60.0);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"on.Start", "on.FixedUpdate", "on.Update", "on.FixedUpdate", "on.Update"}));

    journal.clear();
    off->SetEnabled(true);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"off.Start", "off.FixedUpdate", "on.FixedUpdate", "off.Update", "on.Update"}));
}

// Start passes that find every waiting component still hidden are not repeated; whatever shows
// or enables one later, however many frames later, must still start it in the next pass.
TEST(StartPass, AComponentThatWaitedManyFramesStartsOnceShownOrEnabled) {
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "switched off, then on" : "its grandparent hidden, then shown");
        journal.clear();
        Engine engine;
        Object* grandparent = nullptr;
        Actor* waiting = nullptr;
        SceneManager::Register("S", [&](Scene& s) {
            // The first to start keeps the later one from starting, after both woke.
            s.CreateObject("first")->AddComponent<Actor>("o", [&](const std::string& what) {
                if (what != "Start") return;
                if (disable) waiting->SetEnabled(false);
                else grandparent->SetActive(false);
            });
            s.CreateObject("plain")->AddComponent<Component>();   // overrides nothing
            grandparent = s.CreateObject("grandparent");
            waiting = grandparent->CreateChild("parent")->CreateChild("child")->AddComponent<Actor>("w", nullptr);
        });
        SceneManager::LoadScene("S", LoadMode::Single);
        for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60.0);
        EXPECT_GT(std::count(journal.begin(), journal.end(), "o.FixedUpdate"), 5);
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](const std::string& l) { return l[0] == 'w'; }), 0);

        if (disable) {
            grandparent->SetActive(false);
            grandparent->SetActive(true);
            engine.RunFrame(1.0 / 60.0);
            EXPECT_EQ(std::count(journal.begin(), journal.end(), "w.Start"), 0) << "switched off, it waits";
            waiting->SetEnabled(true);
        } else {
            grandparent->SetActive(true);
        }
        journal.clear();
        engine.RunFrame(1.0 / 60.0);
        engine.RunFrame(1.0 / 60.0);
        std::vector<std::string> own;
        for (const std::string& line : journal)
            if (line[0] == 'w') own.push_back(line);
        ASSERT_FALSE(own.empty()) << "it never started";
        EXPECT_EQ(own.front(), "w.Start");
        EXPECT_EQ(std::count(own.begin(), own.end(), "w.Start"), 1);
        EXPECT_GT(std::count(own.begin(), own.end(), "w.FixedUpdate"), 0);
        EXPECT_EQ(std::count(own.begin(), own.end(), "w.Update"), 2);
    }
}
