#pragma once
// The experiment (AB) flags: a small table with built-in defaults that the remote configuration
// replaces once per launch. Several features read it (extra blood, the vibration default, ad
// behaviour) and every API request carries it, so the server sees which variant a device runs.
//
// Init() starts the fetch sequence (ABFetchSequence) and returns at once. Main thread only; the
// request hook may read the table from other threads through FlagsForRequest().
#include "platform/core/Task.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Korvo::Game {

using ABValue = std::variant<std::string, bool, int64_t>;

// Insertion-ordered: the table's order is the order the flags go out on the wire.
class ABDict {
public:
    using Entry = std::pair<std::string, ABValue>;

    const ABValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Replaces the value of an existing key in place, or appends a new key.
    void Set(std::string_view key, ABValue value);
    // The value as text: strings as they are, booleans "True"/"False", integers in decimal.
    std::optional<std::string> GetString(std::string_view key) const;

    // The table as JSON in its order: strings, booleans and integers as they are.
    nlohmann::ordered_json ToJson() const;

    const std::vector<Entry>& Entries() const { return _entries; }
    size_t Size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
};

class ABManager {
public:
    static constexpr const char* PREF_KEY_MINIMUM_FETCH_INTERVAL = "PREF_KEY_MINIMUM_FETCH_INTERVAL";

    // Called once, right after the remote values have been applied, if set.
    static inline std::function<void()> FetchedCallback;

    // Starts the fetch sequence unless it has already been started in this launch.
    static void Init();
    // Whether Init() has started the sequence in this launch.
    static bool IsInitStarted();

    // The flag table itself (not a copy), created with the defaults on first use.
    static ABDict& GetABDict();
    static ABDict& abDict() { return GetABDict(); }
    static bool IsFetched();

    // The flags as every API request carries them. On the main thread the table itself; on other
    // threads the copy taken when the sequence last changed it.
    static nlohmann::ordered_json FlagsForRequest();

    // Puts the defaults back and clears Fetched (tests, and a retried start-up).
    static void ResetToDefaults();
    // As a new process would start: defaults, not fetched, no callback, Init() may run again,
    // and the remote configuration and the shared check forget what they held in memory.
    static void ResetForNewLaunch();
    static ABDict Defaults();

private:
    friend class ABFetchSequence;
    // Called by the sequence: publishes the copy other threads read, sets Fetched.
    static void PublishFlags();
    static void MarkFetched();
    static uint64_t Launch();
};

} // namespace Korvo::Game
