#pragma once
// The server's app configuration: a flat map of keys to JSON values. The fetch of the map belongs
// to start-up; the play room reads one flag from it.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Singleton.h"

namespace Korvo::Game {

class AppConfigManager : public Korvo::Utility::Singleton<AppConfigManager> {
public:
    std::map<std::string, nlohmann::json> configs;

    std::optional<nlohmann::json> TryGetValue(const std::string& key) const;
    bool ContainKey(const std::string& key) const { return configs.contains(key); }
    // The value's text form: strings as they are, booleans "True"/"False", numbers as written.
    std::optional<std::string> TryGetStringValue(const std::string& key) const;
    // "shms": whether a revive needs a ready rewarded advertisement. Absent means true; a value
    // that is not "true"/"false" (any case) is reported and counts as true.
    bool SHMS() const;
};

} // namespace Korvo::Game
