#pragma once
// The remote-configuration service: defaults, fetch-and-activate from the game's server
// ("GET /common/remote_config", signed and carrying the common parameters like every API
// request), typed reads, and a minimum fetch interval. The last activated values and the time of
// their fetch are kept on disk (RemoteConfigCache), so a start without network answers with them
// and a start within the interval does not ask the server at all.
//
// A value is the activated one when there is one, else the default, else the static empty value.
// Main thread only; the fetch and the cache write run on a worker and resume on the main thread,
// so under the headless backend they take no virtual time.
#include "platform/core/Task.h"
#include "services/RemoteConfigCache.h"
#include "services/RemoteConfigValue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Game {

struct ConfigSettings {
    uint64_t fetchTimeoutInMilliseconds = 0; // 0: the service's default time-out
    uint64_t minimumFetchIntervalInMilliseconds = 14400000;
};

class RemoteConfig {
public:
    static constexpr const char* kPath = "/common/remote_config";
    static constexpr uint64_t kDefaultFetchTimeoutMs = 10000;

    static RemoteConfig& Instance();

    // Both complete at once; they are tasks so callers continue "when done" as with any service.
    Quorlin::Platform::Task<void> SetConfigSettingsAsync(ConfigSettings settings);
    // Replaces the defaults: key to JSON scalar, in order (other members are ignored).
    Quorlin::Platform::Task<void> SetDefaultsAsync(nlohmann::ordered_json defaults);

    // Within the minimum interval of the last successful fetch (on the wall clock), answers from
    // the activated values without asking the server. Otherwise fetches; a good answer is
    // activated and written to the cache. Completes with whether new values were activated; a
    // failed fetch (no network, time-out, HTTP error, a failure envelope, data that is not an
    // object) is logged and leaves the last activated values in place. Never raises.
    Quorlin::Platform::Task<bool> FetchAndActivateAsync();

    ConfigValue GetValue(std::string_view key) const;

    const ConfigSettings& Settings() const { return _settings; }
    // The activated values (loaded from the cache on first use).
    const nlohmann::ordered_json& ActivatedValues() const;
    std::optional<int64_t> LastFetchMs() const;

    // Where the cache lives; default: the stored settings' directory.
    void SetCacheDirectory(std::filesystem::path dir);
    std::filesystem::path CacheDirectory() const;
    // The time-out used when the settings say 0.
    void SetDefaultFetchTimeoutMs(uint64_t ms) { _defaultTimeoutMs = ms; }

    // Forgets everything held in memory (settings, defaults, activated values, options), as a new
    // process would; the cache file stays. Tests use it to simulate a restart.
    void Reset();

private:
    void EnsureLoaded() const;

    ConfigSettings _settings;
    nlohmann::ordered_json _defaults = nlohmann::ordered_json::object();
    mutable std::optional<RemoteConfigSnapshot> _active; // loaded lazily from disk
    std::optional<std::filesystem::path> _cacheDir;
    uint64_t _defaultTimeoutMs = kDefaultFetchTimeoutMs;
    uint64_t _generation = 0; // a fetch begun before Reset() must not activate afterwards
};

} // namespace Korvo::Game
