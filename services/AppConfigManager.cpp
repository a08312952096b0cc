#include "services/AppConfigManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

namespace Korvo::Game {

std::optional<nlohmann::json> AppConfigManager::TryGetValue(const std::string& key) const {
    const auto it = configs.find(key);
    if (it == configs.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> AppConfigManager::TryGetStringValue(const std::string& key) const {
    const auto value = TryGetValue(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "True" : "False";
    return value->dump();
}

bool AppConfigManager::SHMS() const {
    std::string text = TryGetStringValue("shms").value_or("true");
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true") return true;
    if (text == "false") return false;
    Quorlin::Platform::Log::Tagged("AppConfigManager", "\"shms\" is not a boolean: " + text);
    return true;
}

} // namespace Korvo::Game
