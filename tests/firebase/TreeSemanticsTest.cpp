// The database tree's semantics, as a table of operations run against the in-process backend and
// against the REST client talking to the loopback server: both must give the expected answer.
#include <gtest/gtest.h>

#include "tests/firebase/BackendRig.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

enum class Op { Set, Remove, Update, SetIfAbsent };

struct Step {
    Op op;
    std::string path;
    json value;
    bool fault = false;        // the step must fail
    std::string key;           // when set: ChildKey(key) below `path`, never split
    json ifAbsentResult = nullptr;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string readPath;
    json expected;
    std::vector<std::string> childOrder;  // when set: the keys of the read's children, in order
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"IntegerLeaf", {{Op::Set, "t/a/b", 42}}, "t/a", {{"b", 42}}},
        {"TextFloatBoolAndUnicode", {{Op::Set, "t/v", {{"f", 85.5}, {"b", false}, {"s", "닉네임 α"}}}}, "t/v",
         {{"f", 85.5}, {"b", false}, {"s", "닉네임 α"}}},
        {"SetReplacesSubtree",
         {{Op::Set, "t/a", {{"x", 1}, {"y", {{"z", "t"}}}}}, {Op::Set, "t/a/y", {{"w", true}}}}, "t/a",
         {{"x", 1}, {"y", {{"w", true}}}}},
        {"NullRemovesAndEmptyParentsVanish", {{Op::Set, "t/p/q/r", 1}, {Op::Set, "t/p/q/r", nullptr}}, "t/p", nullptr},
        {"EmptyObjectRemoves", {{Op::Set, "t/p/q", 1}, {Op::Set, "t/p", json::object()}}, "t", nullptr},
        {"RemoveKeepsSiblings", {{Op::Set, "t/a", {{"x", 1}, {"y", 2}}}, {Op::Remove, "t/a/x"}}, "t/a", {{"y", 2}}},
        {"WriteUnderTextReplacesIt", {{Op::Set, "t/s", "text"}, {Op::Set, "t/s/k", 5}}, "t/s", {{"k", 5}}},
        {"ReadUnderTextIsAbsent", {{Op::Set, "t/s", "text"}}, "t/s/k", nullptr},
        {"UpdateSetsOnlyNamedChildren",
         {{Op::Set, "t/u", {{"a", 1}, {"b", 2}}}, {Op::Update, "t/u", {{"b", 3}, {"c/d", 4}}}}, "t/u",
         {{"a", 1}, {"b", 3}, {"c", {{"d", 4}}}}},
        {"ArrayBecomesIndexedChildren", {{Op::Set, "t/arr", {7, 8}}}, "t/arr", {{"0", 7}, {"1", 8}}},
        {"InvalidKeyInValueRefused", {{Op::Set, "t/bad", {{"a.b", 1}}, true}}, "t/bad", nullptr},
        {"InvalidKeyInPathRefused", {{Op::Set, "t/x$y", 1, true}}, "t", nullptr},
        {"SlashInsideOneKeyRefused", {{Op::Set, "t", 1, true, "a/b"}}, "t", nullptr},
        {"QueryCharactersStayInsideTheKey", {{Op::Set, "t", 1, false, "we?ird%2F&auth=x"}}, "t",
         {{"we?ird%2F&auth=x", 1}}},
        {"ChildrenInKeyOrder", {{Op::Set, "t/o", {{"b", 1}, {"10", 1}, {"2", 1}, {"a", 1}, {"-3", 1}}}}, "t/o",
         {{"b", 1}, {"10", 1}, {"2", 1}, {"a", 1}, {"-3", 1}}, {"-3", "2", "10", "a", "b"}},
        {"SetIfAbsentWritesOnce",
         {{Op::SetIfAbsent, "t/m", "first", false, "", true}, {Op::SetIfAbsent, "t/m", "second", false, "", false}},
         "t/m", "first"},
    };
    return cases;
}

class BothBackends : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = StartServer(dir_.Sub("server"), /*rules=*/false);
        auto settings = RestSettingsFor(*server_);
        rest_ = Backend::Create(settings, dir_.Sub("rest"), RemoteConfigFile());
        local_ = Backend::Create({{"firebase", {{"mode", "local"}, {"enforceRules", false}}}}, dir_.Sub("local"),
                                 RemoteConfigFile());
        ASSERT_NE(SignIn(*rest_), "");
        ASSERT_NE(SignIn(*local_), "");
    }

    // Runs one case on one backend; the read's value, or a note of what went wrong.
    json Run(Backend& b, const Case& c) {
        b.RootReference().Child("t").RemoveValueAsync();
        for (const auto& step : c.steps) {
            auto ref = b.GetReference(step.path);
            if (!step.key.empty()) ref = ref.ChildKey(step.key);
            bool faulted = false;
            if (step.op == Op::SetIfAbsent) {
                auto t = ref.SetValueIfAbsentAsync(step.value);
                EXPECT_TRUE(WaitFor(b, t));
                faulted = t.IsFaulted();
                if (!faulted) {
                    EXPECT_EQ(json(t.Result()), step.ifAbsentResult) << c.name;
                }
            } else {
                Task<Nothing> t = step.op == Op::Set      ? ref.SetValueAsync(step.value)
                                  : step.op == Op::Remove ? ref.RemoveValueAsync()
                                                          : ref.UpdateChildrenAsync(step.value);
                EXPECT_TRUE(WaitFor(b, t));
                faulted = t.IsFaulted();
            }
            EXPECT_EQ(faulted, step.fault) << c.name << " on " << b.Kind() << " at " << step.path;
        }
        auto read = b.GetReference(c.readPath).GetValueAsync();
        EXPECT_TRUE(WaitFor(b, read));
        EXPECT_FALSE(read.IsFaulted()) << read.Error();
        if (!c.childOrder.empty()) {
            std::vector<std::string> keys;
            for (const auto& child : read.Result().Children()) keys.push_back(child.Key());
            EXPECT_EQ(keys, c.childOrder) << c.name << " on " << b.Kind();
        }
        return read.Result().Value();
    }

    TempDir dir_;
    std::unique_ptr<backend::BackendServer> server_;
    std::unique_ptr<Backend> rest_, local_;
};

TEST_F(BothBackends, EveryTreeOperationGivesTheSameAnswer) {
    for (const auto& c : Cases()) {
        json viaLocal = Run(*local_, c);
        json viaRest = Run(*rest_, c);
        EXPECT_EQ(viaLocal, c.expected) << c.name << " (local)";
        EXPECT_EQ(viaRest, c.expected) << c.name << " (rest)";
    }
}

} // namespace
} // namespace mb::firebase::testing
