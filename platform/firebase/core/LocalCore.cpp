// The local backend's core (see LocalCore.h). The tree is kept as one row per leaf, keyed by its
// full path ("/a/b/c"), so a subtree is one range of keys: a set deletes the range and the
// ancestors' leaves and inserts the new leaves, which gives the service's semantics for free
// (a set replaces the subtree, writing under a text value replaces it, empty parents vanish).
#include "platform/firebase/core/LocalCore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/data/GuardedFile.h"
#include "platform/firebase/core/Rules.h"
#include "platform/firebase/core/Sha256.h"
#include "platform/firebase/core/TreePath.h"
#include "platform/log/Log.h"

namespace mb::firebase::core {

using nlohmann::json;

namespace {

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string DbPath(const std::vector<std::string>& keys, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < keys.size(); ++i) out += "/" + keys[i];
    return out;
}
std::string DbPath(const std::vector<std::string>& keys) { return DbPath(keys, keys.size()); }

Outcome Fail(Status status, std::string error) {
    Outcome o;
    o.status = status;
    o.error = std::move(error);
    return o;
}

// Arrays become objects keyed by index, nulls and empty objects drop out; null when nothing is left.
bool Normalize(const json& in, int depthLeft, json* out, std::string* error) {
    if (in.is_array() || in.is_object()) {
        if (depthLeft <= 0) {
            *error = "value nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        json result = json::object();
        auto add = [&](const std::string& key, const json& child) {
            if (!IsValidKey(key)) {
                *error = "invalid key \"" + FirstInvalidKey({key}) + "\"";
                return false;
            }
            json normalized;
            if (!Normalize(child, depthLeft - 1, &normalized, error)) return false;
            if (!normalized.is_null()) result[key] = std::move(normalized);
            return true;
        };
        if (in.is_array()) {
            for (size_t i = 0; i < in.size(); ++i) {
                if (!add(std::to_string(i), in[i])) return false;
            }
        } else {
            for (auto it = in.begin(); it != in.end(); ++it) {
                if (!add(it.key(), it.value())) return false;
            }
        }
        *out = result.empty() ? json() : std::move(result);
        return true;
    }
    if (in.is_binary() || in.is_discarded()) {
        *error = "unsupported value";
        return false;
    }
    if (in.is_number_float() && !std::isfinite(in.get<double>())) {
        *error = "numbers must be finite";
        return false;
    }
    // A whole number written with a fraction (5.0) is kept as the integer, as the service keeps it,
    // so readers that parse the text as an integer see "5".
    if (in.is_number_float() && std::fabs(in.get<double>()) < 9007199254740992.0 &&
        in.get<double>() == std::trunc(in.get<double>())) {
        *out = static_cast<int64_t>(in.get<double>());
        return true;
    }
    // Text that is not UTF-8 could never be answered as JSON again.
    if (in.is_string() && !IsValidUtf8(in.get_ref<const std::string&>())) {
        *error = "text values must be UTF-8";
        return false;
    }
    *out = in;
    return true;
}

void Flatten(const json& value, std::vector<std::string>& prefix,
             std::vector<std::pair<std::vector<std::string>, json>>* out) {
    if (value.is_null()) return;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            prefix.push_back(it.key());
            Flatten(it.value(), prefix, out);
            prefix.pop_back();
        }
        return;
    }
    out->emplace_back(prefix, value);
}

} // namespace

struct LocalCore::Db {
    sqlite3* handle = nullptr;
    ~Db() {
        if (handle) sqlite3_close(handle);
    }
    bool Exec(const char* sql, std::string* error = nullptr) {
        char* message = nullptr;
        int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            if (error) *error = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            return false;
        }
        return true;
    }
};

// A prepared statement that finalizes itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& Bind(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    bool Step() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    bool Run() {
        if (!stmt_) return false;
        int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    std::string Text(int col) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// One transaction; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    ~Transaction() {
        if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool Ok() const { return ok_; }
    bool Commit() {
        done_ = true;
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* db_;
    bool ok_ = false;
    bool done_ = false;
};

LocalCore::LocalCore(CoreOptions options) : options_(std::move(options)), db_(std::make_unique<Db>()) {}
LocalCore::~LocalCore() = default;

namespace {

// SQLite's own side files: they belong to the store and move aside with it.
const std::vector<std::string> kStoreCompanions = {"-wal", "-shm", "-journal"};

bool IsDamage(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }

} // namespace

// Opens `file` (created when missing), checks that it is a sound store and lays out the schema.
// SQLITE_OK, or the failing code with `why`; on failure the handle is closed. The check comes
// before the schema so that a damaged file is kept aside as it was found. With `checkOnly` the
// store is opened read-only and closed again: a connection that may write would checkpoint and
// delete a damaged write-ahead log on closing, before it could be kept aside.
int LocalCore::OpenStore(const std::string& file, std::string* why, bool checkOnly) {
    sqlite3*& handle = db_->handle;
    auto fail = [&](int rc, std::string text) {
        *why = std::move(text);
        sqlite3_close(handle);
        handle = nullptr;
        return rc;
    };
    const int flags = checkOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errstr(rc));
    sqlite3_busy_timeout(handle, 5000);
    {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &check, nullptr);
        std::string verdict;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(check, 0);
                verdict = text ? reinterpret_cast<const char*>(text) : "";
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_OK) return fail(sqlite3_errcode(handle) & 0xff, sqlite3_errmsg(handle));
        if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);
    }
    if (checkOnly) return fail(SQLITE_OK, "");
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, refresh_hash TEXT NOT NULL UNIQUE,"
        " created INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS id_tokens(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL,"
        " expires INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS function_calls(uid TEXT NOT NULL, name TEXT NOT NULL,"
        " PRIMARY KEY(uid, name));";
    std::string message;
    if (!db_->Exec(schema, &message)) return fail(sqlite3_errcode(handle) & 0xff, message);
    return SQLITE_OK;
}

std::unique_ptr<LocalCore> LocalCore::OpenInMemory(std::unique_ptr<LocalCore> core, std::string* error) {
    log::Error("the local backend runs on an in-memory store; nothing is kept after this run");
    std::string why;
    if (core->OpenStore(":memory:", &why) != SQLITE_OK) {
        *error = "cannot open an in-memory store: " + why;
        return nullptr;
    }
    return core;
}

std::unique_ptr<LocalCore> LocalCore::Open(const CoreOptions& options, std::string* error) {
    std::unique_ptr<LocalCore> core(new LocalCore(options));
    const std::string& file = options.databaseFile;
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    std::string why;
    struct stat st;
    // A folder, FIFO or device in the store's place is damage too (and SQLite could block on it).
    const bool exists = ::stat(file.c_str(), &st) == 0;
    bool damaged = false;
    if (exists && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        damaged = true;
    } else if (exists) {
        // Any other failure of this read-only look (a hot journal to roll back) is for the
        // writable open below to settle or report.
        damaged = IsDamage(core->OpenStore(file, &why, /*checkOnly=*/true));
    }
    if (!damaged) {
        const int rc = core->OpenStore(file, &why);
        if (rc == SQLITE_OK) {
            ::chmod(file.c_str(), 0600);  // it holds the account digests
            return core;
        }
        if (!IsDamage(rc)) {
            // A folder the run may not write to (read-only, full): the player still plays.
            log::Error("local backend store " + file + " cannot be opened: " + why);
            return OpenInMemory(std::move(core), error);
        }
    }

    log::Error("local backend store " + file + " is damaged: " + why);
    std::string asideError;
    if (auto aside = data::KeepAside(file, kStoreCompanions, "damaged", &asideError)) {
        log::Error("damaged local backend store kept as " + aside->string() + "; starting a fresh one");
        if (core->OpenStore(file, &why) == SQLITE_OK) {
            ::chmod(file.c_str(), 0600);
            return core;
        }
        log::Error("a fresh local backend store cannot be opened at " + file + ": " + why);
    } else {
        log::Error("damaged local backend store could not be kept aside (" + asideError + ")");
    }
    // Never write over what could not be kept: this run keeps its data in memory only.
    return OpenInMemory(std::move(core), error);
}

std::string LocalCore::EtagOf(const json& value) {
    if (value.is_null()) return "null_etag";
    // Replacing bad bytes keeps an etag computable whatever the store holds.
    return Sha256Hex(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

json LocalCore::ReadLocked(const std::vector<std::string>& path) {
    sqlite3* db = db_->handle;
    // A leaf above the node means the node lies under a plain value: nothing is there.
    for (size_t i = 0; i < path.size(); ++i) {
        Stmt s(db, "SELECT 1 FROM nodes WHERE path = ?");
        if (s.Bind(1, DbPath(path, i)).Step()) return json();
    }
    const std::string self = DbPath(path);
    Stmt s(db, path.empty() ? "SELECT path, value FROM nodes"
                            : "SELECT path, value FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
    if (!path.empty()) s.Bind(1, self).Bind(2, self + "/").Bind(3, self + "0");
    json result;
    while (s.Step()) {
        std::string full = s.Text(0);
        // A row no valid write could have made (bad bytes put into the file) is left out, so
        // no stored tree can break a read for everybody.
        if (!IsValidUtf8(full)) continue;
        json value = json::parse(s.Text(1), nullptr, false);
        if (value.is_discarded()) continue;
        if (full == self) return value;
        auto keys = SplitPath(full.substr(self.size()));
        json* node = &result;
        for (const auto& key : keys) {
            if (!node->is_object()) *node = json::object();
            node = &(*node)[key];
        }
        *node = std::move(value);
    }
    return result;
}

Outcome LocalCore::SetLocked(const std::string& uid, const std::vector<std::string>& path, json value,
                             const std::string* ifMatch, bool admin) {
    std::string bad = FirstInvalidKey(path);
    if (!bad.empty()) return Fail(Status::BadRequest, "invalid key \"" + bad + "\"");
    if (path.size() > static_cast<size_t>(kMaxDepth)) return Fail(Status::BadRequest, "path too deep");
    json normalized;
    std::string error;
    if (!Normalize(value, kMaxDepth - static_cast<int>(path.size()), &normalized, &error)) {
        return Fail(Status::BadRequest, error);
    }
    if (path.empty() && !normalized.is_null() && !normalized.is_object()) {
        return Fail(Status::BadRequest, "the root holds only children");
    }
    sqlite3* db = db_->handle;
    // The etag is compared only after the rules: a 412 carries the node's value, so it goes only
    // to a caller who may read that node; anyone else gets the plain refusal.
    bool stale = false;
    json current;
    if (ifMatch) {
        current = ReadLocked(path);
        stale = EtagOf(current) != *ifMatch;
    }
    const bool mayRead = !options_.enforceRules || admin || CheckRead(uid, path).empty();
    auto preconditionFailed = [&] {
        Outcome o = Fail(Status::PreconditionFailed, "the node changed (etag mismatch)");
        if (mayRead) {
            o.etag = EtagOf(current);
            o.value = std::move(current);
        }
        return o;
    };

    std::vector<std::pair<std::vector<std::string>, json>> leaves;
    std::vector<std::string> prefix = path;
    Flatten(normalized, prefix, &leaves);

    const std::string self = DbPath(path);
    if (options_.enforceRules && !admin) {
        std::set<std::string> oldPaths;
        std::vector<LeafChange> changes;
        {
            Stmt s(db, path.empty() ? "SELECT path FROM nodes"
                                    : "SELECT path FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
            if (!path.empty()) s.Bind(1, self).Bind(2, self + "/").Bind(3, self + "0");
            while (s.Step()) oldPaths.insert(s.Text(0));
        }
        for (size_t i = 0; i < path.size(); ++i) {
            Stmt s(db, "SELECT 1 FROM nodes WHERE path = ?");
            if (s.Bind(1, DbPath(path, i)).Step()) {
                changes.push_back({std::vector<std::string>(path.begin(), path.begin() + static_cast<long>(i)), true, json()});
            }
        }
        std::set<std::string> newPaths;
        for (const auto& [keys, leaf] : leaves) {
            std::string p = DbPath(keys);
            newPaths.insert(p);
            changes.push_back({keys, oldPaths.count(p) > 0, leaf});
        }
        for (const auto& p : oldPaths) {
            if (!newPaths.count(p)) changes.push_back({SplitPath(p), true, json()});
        }
        auto existsBefore = [&](const std::vector<std::string>& node) {
            if (node.empty()) return true;
            std::string n = DbPath(node);
            Stmt s(db, "SELECT 1 FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3) LIMIT 1");
            return s.Bind(1, n).Bind(2, n + "/").Bind(3, n + "0").Step();
        };
        std::string why = CheckWrite(uid, path, changes, existsBefore);
        // A lost create-if-absent race is refused by the rules too (the node exists now); the
        // reader still learns that it lost, not that it was not allowed.
        if (!why.empty() && stale && mayRead) return preconditionFailed();
        if (!why.empty()) return Fail(Status::PermissionDenied, "Permission denied: " + why);
    }
    if (stale) return preconditionFailed();

    bool ok = true;
    if (path.empty()) {
        ok = Stmt(db, "DELETE FROM nodes").Run();
    } else {
        Stmt del(db, "DELETE FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
        ok = del.Bind(1, self).Bind(2, self + "/").Bind(3, self + "0").Run();
        for (size_t i = 0; i < path.size() && ok; ++i) {
            Stmt up(db, "DELETE FROM nodes WHERE path = ?");
            ok = up.Bind(1, DbPath(path, i)).Run();
        }
    }
    for (const auto& [keys, leaf] : leaves) {
        if (!ok) break;
        Stmt ins(db, "INSERT INTO nodes(path, value) VALUES(?, ?)");
        ok = ins.Bind(1, DbPath(keys)).Bind(2, leaf.dump(-1, ' ', false, json::error_handler_t::replace)).Run();
    }
    if (!ok) return Fail(Status::Internal, std::string("store failed: ") + sqlite3_errmsg(db));
    Outcome o;
    o.etag = EtagOf(normalized);
    o.value = std::move(normalized);
    return o;
}

Outcome LocalCore::Read(const std::string& uid, const std::vector<std::string>& path) {
    std::string bad = FirstInvalidKey(path);
    if (!bad.empty()) return Fail(Status::BadRequest, "invalid key \"" + bad + "\"");
    if (options_.enforceRules) {
        std::string why = CheckRead(uid, path);
        if (!why.empty()) return Fail(Status::PermissionDenied, "Permission denied: " + why);
    }
    std::lock_guard lock(mutex_);
    Outcome o;
    o.value = ReadLocked(path);
    o.etag = EtagOf(o.value);
    return o;
}

Outcome LocalCore::Set(const std::string& uid, const std::vector<std::string>& path, const json& value,
                       const std::string* ifMatch) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    if (!tx.Ok()) return Fail(Status::Internal, "store busy");
    Outcome o = SetLocked(uid, path, value, ifMatch, false);
    if (o.Ok() && !tx.Commit()) return Fail(Status::Internal, "commit failed");
    return o;
}

Outcome LocalCore::Update(const std::string& uid, const std::vector<std::string>& path, const json& children) {
    if (!children.is_object()) return Fail(Status::BadRequest, "an update takes an object of children");
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    if (!tx.Ok()) return Fail(Status::Internal, "store busy");
    for (auto it = children.begin(); it != children.end(); ++it) {
        auto sub = SplitPath(it.key());
        if (sub.empty()) return Fail(Status::BadRequest, "an update key names no child");
        std::vector<std::string> full = path;
        full.insert(full.end(), sub.begin(), sub.end());
        Outcome o = SetLocked(uid, full, it.value(), nullptr, false);
        if (!o.Ok()) return o;
    }
    if (!tx.Commit()) return Fail(Status::Internal, "commit failed");
    Outcome o;
    o.value = children;
    return o;
}

Outcome LocalCore::CreateIfAbsent(const std::string& uid, const std::vector<std::string>& path, const json& value) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    if (!tx.Ok()) return Fail(Status::Internal, "store busy");
    std::string bad = FirstInvalidKey(path);
    if (!bad.empty()) return Fail(Status::BadRequest, "invalid key \"" + bad + "\"");
    if (!ReadLocked(path).is_null()) {
        Outcome o;
        o.value = false;
        return o;
    }
    Outcome o = SetLocked(uid, path, value, nullptr, false);
    if (!o.Ok()) return o;
    if (!tx.Commit()) return Fail(Status::Internal, "commit failed");
    o.value = true;
    return o;
}

Outcome LocalCore::IssueSession(const std::string& uid, const std::string& refreshToken) {
    sqlite3* db = db_->handle;
    int64_t now = NowSeconds();
    Stmt(db, "DELETE FROM id_tokens WHERE expires <= ?").Bind(1, now).Run();
    std::string idToken = RandomToken(64);
    Stmt ins(db, "INSERT INTO id_tokens(token_hash, uid, expires) VALUES(?, ?, ?)");
    if (!ins.Bind(1, Sha256Hex(idToken)).Bind(2, uid).Bind(3, now + options_.tokenLifetimeSeconds).Run()) {
        return Fail(Status::Internal, "cannot store the token");
    }
    Outcome o;
    o.value = {{"uid", uid},
               {"idToken", idToken},
               {"refreshToken", refreshToken},
               {"expiresIn", options_.tokenLifetimeSeconds}};
    return o;
}

Outcome LocalCore::SignUp() {
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    if (!tx.Ok()) return Fail(Status::Internal, "store busy");
    std::string uid = RandomToken(28);
    std::string refresh = RandomToken(64);
    Stmt ins(db_->handle, "INSERT INTO accounts(uid, refresh_hash, created) VALUES(?, ?, ?)");
    if (!ins.Bind(1, uid).Bind(2, Sha256Hex(refresh)).Bind(3, NowSeconds()).Run()) {
        return Fail(Status::Internal, "cannot store the account");
    }
    Outcome o = IssueSession(uid, refresh);
    if (o.Ok() && !tx.Commit()) return Fail(Status::Internal, "commit failed");
    return o;
}

Outcome LocalCore::Refresh(const std::string& refreshToken) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    if (!tx.Ok()) return Fail(Status::Internal, "store busy");
    Stmt s(db_->handle, "SELECT uid FROM accounts WHERE refresh_hash = ?");
    if (refreshToken.empty() || !s.Bind(1, Sha256Hex(refreshToken)).Step()) {
        return Fail(Status::Unauthenticated, "INVALID_REFRESH_TOKEN");
    }
    Outcome o = IssueSession(s.Text(0), refreshToken);
    if (o.Ok() && !tx.Commit()) return Fail(Status::Internal, "commit failed");
    return o;
}

std::string LocalCore::VerifyIdToken(const std::string& idToken) {
    if (idToken.empty()) return "";
    std::lock_guard lock(mutex_);
    Stmt s(db_->handle, "SELECT uid, expires FROM id_tokens WHERE token_hash = ?");
    if (!s.Bind(1, Sha256Hex(idToken)).Step()) return "";
    if (s.Int(1) <= NowSeconds()) return "";
    return s.Text(0);
}

void LocalCore::RevokeIdTokens() {
    std::lock_guard lock(mutex_);
    db_->Exec("DELETE FROM id_tokens");
}

Outcome LocalCore::CallFunction(const std::string& uid, const std::string& name, const json& /*data*/) {
    std::string root;
    if (name == "increaseScoreCountTest") {
        root = "_Test";
    } else if (name == "increaseScoreCountReal_Season2") {
        root = "_Season2";
    } else {
        return Fail(Status::NotFound, "no function named " + name);
    }
    if (uid.empty()) return Fail(Status::Unauthenticated, "the function needs a signed-in user");
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    if (!tx.Ok()) return Fail(Status::Internal, "store busy");
    // Counted once per user and function; the record lies outside the tree so no client can reset it.
    Stmt ins(db_->handle, "INSERT OR IGNORE INTO function_calls(uid, name) VALUES(?, ?)");
    if (!ins.Bind(1, uid).Bind(2, name).Run()) return Fail(Status::Internal, "store failed");
    bool firstCall = sqlite3_changes(db_->handle) == 1;
    const std::vector<std::string> path = {root, "DB_RankInfo", "ScoreCount"};
    json stored = ReadLocked(path);
    int64_t count = 0;
    if (stored.is_number_integer()) count = stored.get<int64_t>();
    if (firstCall) {
        count = std::min<int64_t>(count + 1, 2147483647);
        Outcome w = SetLocked(uid, path, count, nullptr, true);
        if (!w.Ok()) return w;
    }
    if (!tx.Commit()) return Fail(Status::Internal, "commit failed");
    Outcome o;
    o.value = count;
    return o;
}

Outcome LocalCore::RemoteConfig() {
    std::ifstream in(options_.remoteConfigFile);
    if (!in) return Fail(Status::Internal, "cannot read the remote configuration " + options_.remoteConfigFile);
    json file = json::parse(in, nullptr, false);
    if (!file.is_object()) return Fail(Status::Internal, "the remote configuration is not a JSON object");
    if (options_.remoteConfigOverrides.is_object()) file.update(options_.remoteConfigOverrides);
    json entries = json::object();
    for (auto it = file.begin(); it != file.end(); ++it) {
        if (it.value().is_string()) {
            entries[it.key()] = it.value();
        } else if (it.value().is_primitive() && !it.value().is_null()) {
            entries[it.key()] = it.value().dump();
        }
    }
    Outcome o;
    o.value = std::move(entries);
    return o;
}

json LocalCore::Dump() {
    std::lock_guard lock(mutex_);
    return ReadLocked({});
}

bool LocalCore::Replace(const json& tree, std::string* error) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_->handle);
    Outcome o = SetLocked("", {}, tree, nullptr, true);
    if (!o.Ok()) {
        *error = o.error;
        return false;
    }
    return tx.Commit();
}

} // namespace mb::firebase::core
