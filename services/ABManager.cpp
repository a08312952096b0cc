/*
 * Holds the table of feature flags with its defaults and hands it to the rest of the program. Init
 * starts the fetch sequence, which changes the table and then calls PublishFlags to copy it for
 * other threads. The table itself has no lock and belongs to the main thread; only the published
 * copy is guarded by a mutex. A launch number lets a reset make a running sequence stop.
 */
#include "services/ABManager.h"

#include "platform/core/MainThreadDispatcher.h"
#include "services/ABFetchSequence.h"
#include "services/CrashlyticsHelper.h"
#include "services/FirebaseHelper.h"
#include "services/RemoteConfig.h"

#include <mutex>

namespace Korvo::Game {
namespace {

struct ABState {
    ABDict dict = ABManager::Defaults();
    bool fetched = false;
    bool initStarted = false;
    uint64_t launch = 0; // a sequence of an earlier launch stops at its next step
};

ABState& State() {
    static ABState state;
    return state;
}

// What requests built off the main thread read: a copy, never the table being changed.
std::mutex& PublishedMutex() {
    static std::mutex m;
    return m;
}

// Starts out as the defaults, so a request made before the first publication still gets a full
// set. Hold PublishedMutex while using the reference.
nlohmann::ordered_json& Published() {
    static nlohmann::ordered_json flags = ABManager::Defaults().ToJson();
    return flags;
}

} // namespace

// The pointer leads into the table's own entries, so do not keep it across a Set.
const ABValue* ABDict::Find(std::string_view key) const {
    for (const auto& [k, v] : _entries) {
        if (k == key) return &v;
    }
    return nullptr;
}

// A known key keeps its place and only its value changes, possibly to another type; a new key goes
// to the end. ToJson writes the entries in this order.
void ABDict::Set(std::string_view key, ABValue value) {
    for (auto& [k, v] : _entries) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    _entries.emplace_back(std::string(key), std::move(value));
}

// Integers become decimal text, so 2000 gives "2000", and booleans give "True" or "False" with a
// capital.
std::optional<std::string> ABDict::GetString(std::string_view key) const {
    const ABValue* v = Find(key);
    if (!v) return std::nullopt;
    if (auto s = std::get_if<std::string>(v)) return *s;
    if (auto b = std::get_if<bool>(v)) return std::string(*b ? "True" : "False");
    return std::to_string(std::get<int64_t>(*v));
}

nlohmann::ordered_json ABDict::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Each value keeps its own type: by default "need_vibration" is the text "0",
    // "fast_ad_disable" a real boolean.
    for (const auto& [k, v] : _entries)
        std::visit([&out, &k](const auto& value) { out[k] = value; }, v);
    return out;
}

ABDict ABManager::Defaults() {
    ABDict d;
    d.Set("ab_flag", std::string("cover"));
    d.Set("need_vibration", std::string("0"));
    d.Set("extra_blood", std::string("0"));
    d.Set("fast_ad_disable", false);
    d.Set("waterfall_ad_delay", int64_t{2000});
    d.Set("configuration_minimum_fetch_interval", int64_t{14400000});
    return d;
}

void ABManager::Init() {
    ABState& s = State();
    if (s.initStarted) return;
    // Set before the sequence starts, so a second call, even one made from within it, starts no
    // other.
    s.initStarted = true;
    Quorlin::Platform::Spawn(ABFetchSequence::Run(s.launch));
}

bool ABManager::IsInitStarted() {
    return State().initStarted;
}

ABDict& ABManager::GetABDict() {
    return State().dict;
}
bool ABManager::IsFetched() {
    return State().fetched;
}

nlohmann::ordered_json ABManager::FlagsForRequest() {
    // The main thread reads the live table without a lock. Between a Set and the next PublishFlags
    // it may therefore see newer values than other threads.
    if (Quorlin::Platform::MainThreadDispatcher::Instance().IsMainThread()) return State().dict.ToJson();
    std::lock_guard lock(PublishedMutex());
    return Published();
}

void ABManager::PublishFlags() {
    // The JSON is built before the lock is taken, so readers wait only for the move.
    nlohmann::ordered_json flags = State().dict.ToJson();
    std::lock_guard lock(PublishedMutex());
    Published() = std::move(flags);
}

void ABManager::MarkFetched() {
    State().fetched = true;
}

uint64_t ABManager::Launch() {
    return State().launch;
}

// Leaves initStarted and the launch number alone, so a running sequence goes on and Init does not
// start another.
void ABManager::ResetToDefaults() {
    State().dict = Defaults();
    State().fetched = false;
    PublishFlags();
}

void ABManager::ResetForNewLaunch() {
    ResetToDefaults();
    ABState& s = State();
    s.initStarted = false;
    // A sequence started with 0 now finds 1 and stops at its next check. With initStarted cleared,
    // Init can start a new one.
    ++s.launch;
    FetchedCallback = {};
    RemoteConfig::Instance().Reset();
    FirebaseHelper::Reset();
    CrashlyticsHelper::isAvailable = false;
}

} // namespace Korvo::Game
