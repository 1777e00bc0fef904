// One table of reads and writes run through both rule profiles: the C++ one of the local core
// and assets/backend/database.rules.json, the latter through a small evaluator of the part of
// the rules language that file uses. The two must give the table's verdict on every case.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/firebase/core/LocalCore.h"
#include "platform/firebase/core/TreePath.h"
#include "tests/firebase/BackendRig.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

json LoadJson(const std::string& file) {
    std::ifstream in(file);
    // A file that cannot be opened reads as empty input, which the parser rejects by throwing too,
    // so a wrong path stops the test in the same way.
    return json::parse(in);  // a broken fixture should stop the test loudly
}

// Measures UTF-8 text in UTF-16 units, for the rules' `.length`. Continuation bytes are skipped
// and each lead byte counts once, or twice from 0xF0 up: a three-byte character adds 1, while F0
// 9F 98 80 adds 2.
size_t Utf16Units(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;  // four-byte forms are surrogate pairs
    }
    return n;
}

// ---- The evaluator: the rules language as database.rules.json uses it. ----

struct Value {
    // Names the one member that holds the value. Null is the default, so a plain `Value{}` is the
    // rules' null.
    enum Kind { Null, Bool, Number, Text } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    static Value Of(bool v) { return {Bool, v, 0, ""}; }
    static Value Of(double v) { return {Number, false, v, ""}; }
    static Value Of(std::string v) { return {Text, false, 0, std::move(v)}; }
    // Only scalars keep a value; an object or array turns into Null here. Whether a node with
    // children is present is therefore told by exists() or hasChildren(), not by val().
    static Value Of(const json& j) {
        if (j.is_boolean()) return Of(j.get<bool>());
        if (j.is_number()) return Of(j.get<double>());
        if (j.is_string()) return Of(j.get<std::string>());
        return {};
    }
    // There is no coercion: a number or a text counts as false, so a rule that yields anything but
    // true denies.
    bool Truthy() const { return kind == Bool && b; }
};

// Values of different kinds are unequal, so 5 does not match "5", and null equals nothing but
// null.
bool operator==(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Value::Null: return true;
    case Value::Bool: return a.b == b.b;
    case Value::Number: return a.n == b.n;
    case Value::Text: return a.s == b.s;
    }
    return false;
}

// What a rule can see at one node. The two pointers are borrowed from trees the caller keeps alive
// and must be set before a rule is evaluated. Keys in `vars` keep their leading `$`.
struct Scope {
    std::string uid;  // "" = auth is null
    const json* data;
    const json* newData;
    std::map<std::string, std::string> vars;
};

// A recursive descent parser that computes the result while it reads, with one method per
// precedence level from Or down to Primary. It keeps references to the text and the scope, so both
// must outlive it, and since `p_` only moves forward an object serves one evaluation.
class Expression {
public:
    Expression(const std::string& text, const Scope& scope) : t_(text), scope_(scope) {}
    Value Evaluate() {
        Value v = Or();
        Skip();
        // Leftover text means syntax the evaluator does not know. Ignoring it would judge a rule
        // by its first half: `a + b` would pass as `a`.
        if (p_ != t_.size()) throw std::runtime_error("unparsed rule text: " + t_.substr(p_));
        return v;
    }

private:
    void Skip() {
        while (p_ < t_.size() && t_[p_] == ' ') ++p_;
    }
    // Matches a bare prefix with no check for a word's end. Callers therefore have to try the
    // longer of two tokens that begin alike first.
    bool Eat(const std::string& token) {
        Skip();
        if (t_.compare(p_, token.size(), token) != 0) return false;
        p_ += token.size();
        return true;
    }
    Value Or() {
        Value v = And();
        while (Eat("||")) {
            // The right side is parsed even when the left has decided, because evaluating is what
            // moves `p_` past it. Missing nodes give null instead of throwing, so this does no
            // harm to rules that guard one test with another.
            Value r = And();
            v = Value::Of(v.Truthy() || r.Truthy());
        }
        return v;
    }
    Value And() {
        Value v = Not();
        while (Eat("&&")) {
            Value r = Not();
            v = Value::Of(v.Truthy() && r.Truthy());
        }
        return v;
    }
    Value Not() {
        Skip();
        // A `!` that begins `!=` is not a negation. The operand is another Not, so `!!x` parses.
        if (t_.compare(p_, 2, "!=") != 0 && Eat("!")) return Value::Of(!Not().Truthy());
        return Compare();
    }
    Value Compare() {
        Value a = Modulo();
        // Longer operators stand before their own prefixes. With `==` tried first, `a === b` would
        // leave `= b` behind, and Primary would throw on it.
        for (const char* op : {"===", "!==", "==", "!=", "<=", ">=", "<", ">"}) {
            if (!Eat(op)) continue;
            Value b = Modulo();
            const std::string o = op;
            if (o == "===" || o == "==") return Value::Of(a == b);
            if (o == "!==" || o == "!=") return Value::Of(!(a == b));
            // Ordering is defined for numbers alone. A missing node or a text fails `>= 0` as well
            // as `< 0`, so a range rule denies it without a separate type check.
            if (a.kind != Value::Number || b.kind != Value::Number) return Value::Of(false);
            if (o == "<=") return Value::Of(a.n <= b.n);
            if (o == ">=") return Value::Of(a.n >= b.n);
            if (o == "<") return Value::Of(a.n < b.n);
            return Value::Of(a.n > b.n);
        }
        return a;
    }
    Value Modulo() {
        Value a = Primary();
        while (Eat("%")) {
            Value b = Primary();
            // fmod keeps the fraction, which makes `x % 1 === 0` a test for whole numbers: 120
            // gives 0, 1.5 gives 0.5. A non-number gives null, which equals no number.
            a = a.kind == Value::Number && b.kind == Value::Number ? Value::Of(std::fmod(a.n, b.n)) : Value{};
        }
        return a;
    }
    Value Primary() {
        Skip();
        if (Eat("(")) {
            Value v = Or();
            if (!Eat(")")) throw std::runtime_error("missing ) in " + t_);
            return v;
        }
        if (Eat("'")) {
            size_t end = t_.find('\'', p_);
            std::string s = t_.substr(p_, end - p_);
            p_ = end + 1;
            return Value::Of(s);
        }
        if (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) {
            size_t used = 0;
            double v = std::stod(t_.substr(p_), &used);
            p_ += used;
            return Value::Of(v);
        }
        if (Eat("true")) return Value::Of(true);
        if (Eat("false")) return Value::Of(false);
        if (Eat("null")) return {};
        // Must come before `auth`, its prefix. When signed out both are null, so `auth != null` is
        // false and `auth.uid === $uid` cannot match the bound key.
        if (Eat("auth.uid")) return scope_.uid.empty() ? Value{} : Value::Of(scope_.uid);
        // The explicit std::string matters: a bare literal would pick the bool overload, since
        // pointer to bool is a built-in conversion. The text itself is a mere non-null marker.
        if (Eat("auth")) return scope_.uid.empty() ? Value{} : Value::Of(std::string("(auth)"));
        if (Eat("$")) {
            size_t start = p_;
            while (p_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[p_])) || t_[p_] == '_')) ++p_;
            // `at` throws for a variable that no wildcard on the path has bound, so a misspelt
            // name in the rules stops the test.
            return Value::Of(scope_.vars.at("$" + t_.substr(start, p_ - start)));
        }
        const json* node = Eat("newData.") ? scope_.newData : Eat("data.") ? scope_.data : nullptr;
        // Names and methods the evaluator does not implement throw here and below, so a rule that
        // outgrows it cannot be misjudged quietly.
        if (!node) throw std::runtime_error("unknown name in " + t_.substr(p_));
        if (Eat("exists()")) return Value::Of(!node->is_null());
        if (Eat("isNumber()")) return Value::Of(node->is_number());
        if (Eat("isString()")) return Value::Of(node->is_string());
        if (Eat("hasChildren()")) return Value::Of(node->is_object() && !node->empty());
        if (Eat("val()")) {
            if (Eat(".length")) {
                // The cast selects the double overload; a size_t converts equally well to bool,
                // and the call would be ambiguous.
                return node->is_string() ? Value::Of(static_cast<double>(Utf16Units(node->get<std::string>()))) : Value{};
            }
            return Value::Of(*node);
        }
        throw std::runtime_error("unknown method in " + t_.substr(p_));
    }

    const std::string& t_;
    const Scope& scope_;
    size_t p_ = 0;
};

bool RuleHolds(const json& rule, const Scope& scope) {
    if (rule.is_boolean()) return rule.get<bool>();
    // The temporary string lives until the end of this full expression, which is as long as
    // Expression needs its reference.
    return Expression(rule.get<std::string>(), scope).Evaluate().Truthy();
}

// The rules child for `key`: the named one, else the $wildcard (binding its variable).
const json* RulesChild(const json* rules, const std::string& key, std::map<std::string, std::string>* vars) {
    if (!rules || !rules->is_object()) return nullptr;
    // A named child wins over a wildcard beside it, and then no variable is bound. A null result
    // means no rule covers the key, which the callers treat differently: the path walk denies,
    // ValidBelow accepts.
    if (rules->contains(key)) return &(*rules)[key];
    for (auto it = rules->begin(); it != rules->end(); ++it) {
        if (!it.key().empty() && it.key()[0] == '$') {
            (*vars)[it.key()] = key;
            return &it.value();
        }
    }
    return nullptr;
}

// Follows the first `depth` keys, so depth 0 is the root and path.size() the addressed node. The
// result refers into `tree` or to a shared null, so `tree` must outlive it.
const json& At(const json& tree, const std::vector<std::string>& path, size_t depth) {
    static const json kNull;
    const json* node = &tree;
    for (size_t i = 0; i < depth; ++i) {
        if (!node->is_object() || !node->contains(path[i])) return kNull;
        node = &(*node)[path[i]];
    }
    return *node;
}

// Empty objects drop out, as the database stores nothing for them.
json Pruned(const json& v) {
    if (!v.is_object()) return v;
    json out = json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
        // Children are pruned first, so emptiness travels upwards: {"a": {"b": null}} loses b,
        // then a, and ends as null.
        json child = Pruned(it.value());
        if (!child.is_null()) out[it.key()] = child;
    }
    return out.empty() ? json() : out;
}

// Takes the tree by value because the caller still needs the state before the write. Text met on
// the way down gives way to an object, and empty objects left by removing a missing node are
// pruned at the end.
json WithValue(json tree, const std::vector<std::string>& path, const json& value) {
    if (path.empty()) return Pruned(value);
    if (!tree.is_object()) tree = json::object();
    json* node = &tree;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (!(*node)[path[i]].is_object()) (*node)[path[i]] = json::object();
        node = &(*node)[path[i]];
    }
    if (value.is_null()) {
        node->erase(path.back());
    } else {
        (*node)[path.back()] = value;
    }
    return Pruned(tree);
}

// Every .validate below a written node, for the new value's own nodes.
bool ValidBelow(const json* rules, const json& newData, const json& data, Scope scope) {
    // A node with no matching rules passes, with all below it. Refusing unknown keys is therefore
    // up to a wildcard whose .validate is false.
    if (!rules || newData.is_null()) return true;  // removals are not validated
    scope.data = &data;
    scope.newData = &newData;
    if (rules->contains(".validate") && !RuleHolds((*rules)[".validate"], scope)) return false;
    if (!newData.is_object()) return true;
    for (auto it = newData.begin(); it != newData.end(); ++it) {
        // Each child gets its own copy of the scope, so a wildcard bound for one sibling is not
        // seen by the next.
        Scope child = scope;
        const json* childRules = RulesChild(rules, it.key(), &child.vars);
        static const json kNull;
        const json& before = data.is_object() && data.contains(it.key()) ? data[it.key()] : kNull;
        if (!ValidBelow(childRules, it.value(), before, child)) return false;
    }
    return true;
}

bool JsonProfileAllows(const json& file, const json& c) {
    const std::vector<std::string> path = core::SplitPath(c.value("path", ""));
    const json before = c.value("before", json());
    // Absent fields have meanings: no `uid` is a signed-out caller, no `before` an empty tree, and
    // no `value` in a write a removal.
    Scope scope{c.value("uid", ""), nullptr, nullptr, {}};
    const json* rules = &file["rules"];
    if (c["op"] == "read") {
        for (size_t depth = 0;; ++depth) {
            const json& here = At(before, path, depth);
            scope.data = &here;
            scope.newData = &here;
            // Read grants cascade: the first true .read between the root and the target settles
            // it, and deeper rules are not asked.
            if (rules->contains(".read") && RuleHolds((*rules)[".read"], scope)) return true;
            if (depth == path.size()) return false;
            rules = RulesChild(rules, path[depth], &scope.vars);
            if (!rules) return false;
        }
    }
    // The whole tree after the write is built first, so that rules on nodes above the target see
    // the merged result as their newData.
    const json after = WithValue(before, path, c.value("value", json()));
    bool granted = false;
    // .write cascades: a grant at the written node or above it; .validate runs on that path too.
    for (size_t depth = 0; depth <= path.size(); ++depth) {
        scope.data = &At(before, path, depth);
        scope.newData = &At(after, path, depth);
        if (depth == path.size()) {
            if (!granted && rules->contains(".write") && RuleHolds((*rules)[".write"], scope)) granted = true;
            // This node's own .validate is left to ValidBelow, which starts with it and then goes
            // down through the new value.
            return granted && ValidBelow(rules, *scope.newData, *scope.data, scope);
        }
        // Once granted, deeper .write rules are skipped, as they cannot take the grant back.
        if (!granted && rules->contains(".write")) granted = RuleHolds((*rules)[".write"], scope);
        if (!scope.newData->is_null() && rules->contains(".validate") && !RuleHolds((*rules)[".validate"], scope)) {
            return false;
        }
        rules = RulesChild(rules, path[depth], &scope.vars);
        if (!rules) return false;  // no rule can grant or check what lies below
    }
    return false;
}

bool CoreProfileAllows(core::LocalCore& store, const json& c) {
    std::string error;
    // Loading `before` replaces the previous case's tree, so the cases can share one store and
    // stay independent. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(store.Replace(c.value("before", json()), &error)) << error;
    const std::vector<std::string> path = core::SplitPath(c.value("path", ""));
    if (c["op"] == "read") return store.Read(c.value("uid", ""), path).Ok();
    return store.Set(c.value("uid", ""), path, c.value("value", json())).Ok();
}

// A fresh store that enforces the rules, in `dir`.
std::unique_ptr<core::LocalCore> OpenStore(const TempDir& dir) {
    core::CoreOptions options;
    options.databaseFile = dir.Path() + "/rules.sqlite";
    options.remoteConfigFile = RemoteConfigFile();
    std::string error;
    auto store = core::LocalCore::Open(options, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

TEST(RulesTable, BothProfilesGiveTheTablesVerdict) {
    const json table = LoadJson(std::string(MB_SOURCE_DIR) + "/tests/firebase/data/rules_cases.json");
    const json file = LoadJson(std::string(MB_SOURCE_DIR) + "/assets/backend/database.rules.json");
    // Declared before the store, so the store is destroyed first and its directory after it.
    TempDir dir;
    auto store = OpenStore(dir);
    ASSERT_NE(store, nullptr);
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GE(table["cases"].size(), 1u);
    for (const json& c : table["cases"]) {
        const std::string name = c["name"];
        const bool want = c["allowed"];
        EXPECT_EQ(JsonProfileAllows(file, c), want) << "database.rules.json: " << name;
        EXPECT_EQ(CoreProfileAllows(*store, c), want) << "C++ profile: " << name;
    }
}

TEST(RulesTable, WholeNumbersWrittenWithAFractionAreStoredAsIntegers) {
    // Readers parse the stored text as a decimal integer, so 5.0 must come back as "5".
    TempDir dir;
    auto store = OpenStore(dir);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Set("me", {"_Test", "DB_UserScore", "me", "Score"}, json(5.0)).Ok());
    auto read = store->Read("me", {"_Test", "DB_UserScore", "me", "Score"});
    ASSERT_TRUE(read.Ok());
    // A JSON float prints as "5.0", so this text shows that the number came back as an integer.
    EXPECT_EQ(read.value.dump(), "5");
}

} // namespace
} // namespace mb::firebase::testing
