#pragma once
// The server's app configuration: a flat map of keys to JSON values, fetched at start-up and
// kept on the device ("com.tamber.AppConfigManager.app.config.key", the JSON text of the last
// accepted map), so a fresh start has the last one before the fetch answers. Main thread only.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/Singletons.h"
#include "platform/core/Task.h"

namespace Korvo::Game {

class AppConfigManager : public Korvo::Utility::Singleton<AppConfigManager> {
public:
    static constexpr const char* kStoredKey = "com.tamber.AppConfigManager.app.config.key";
    static constexpr const char* kPath = "/app_config";
    static constexpr int kAttempts = 2;
    static constexpr int kLaunchTimeoutSeconds = 15;

    // Loads the stored map; an empty, unparsable or non-object text gives an empty map.
    AppConfigManager();

    std::map<std::string, nlohmann::json> configs;

    // Fetch().
    void DidFinishLaunch();
    // FetchAsync(15) without waiting.
    void Fetch();
    Quorlin::Platform::Task<void> DidFinishLaunchAsync(int timeout);
    // GET "/app_config" with the device-information map as query, `timeout` seconds per
    // attempt, at most two attempts (a raised error leads to the second). A non-empty map
    // replaces `configs` and is stored; anything else keeps the map. Never raises.
    Quorlin::Platform::Task<void> FetchAsync(int timeout);

    std::optional<nlohmann::json> TryGetValue(const std::string& key) const;
    bool ContainKey(const std::string& key) const { return configs.contains(key); }
    // The value's text form parsed as a number; nothing when absent or not a number (the
    // latter is reported).
    std::optional<double> TryGetNumValue(const std::string& key) const;
    // The value's text form: strings as they are, booleans "True"/"False", numbers as written.
    std::optional<std::string> TryGetStringValue(const std::string& key) const;
    // "shms": whether a revive needs a ready rewarded advertisement. Absent means true; a value
    // that is not "true"/"false" (any case) is reported and counts as true.
    bool SHMS() const;

private:
    // True when `body` held a non-empty map, which is then in `configs` and stored.
    bool Accept(const std::string& body);
};

} // namespace Korvo::Game
