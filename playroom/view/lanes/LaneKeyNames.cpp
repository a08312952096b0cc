#include "playroom/view/lanes/LaneKeyNames.h"

#include <algorithm>
#include <cctype>

#include "platform/backends/sdl/KeyNames.h"
#include "platform/core/SettingsStore.h"

namespace Korvo::Game {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool Usable(const std::string& name) {
    if (name.find_first_not_of(" \t") == std::string::npos) return false;
    // A name the window finds no key for plays as the lane's default there, so it shows as that.
    if (!Quorlin::Platform::IsKeyName(name)) return false;
    const std::string l = Lower(name);
    return l != "escape" && l != "f3" && l != "f11";
}

} // namespace

std::array<std::string, LaneKeyNames::kLanes>
LaneKeyNames::FromSettings(const Quorlin::Platform::SettingsStore& settings) {
    std::array<std::string, kLanes> names;
    for (int i = 0; i < kLanes; ++i) {
        std::string name = settings.GetString(kSettings[i], kDefaults[i]);
        if (!Usable(name)) name = kDefaults[i];
        if (name.size() == 1) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        names[i] = std::move(name);
    }
    // Key names are case-insensitive: "d" and "D" are one key.
    for (int i = 0; i < kLanes; ++i)
        for (int j = 0; j < i; ++j)
            if (Lower(names[i]) == Lower(names[j])) {
                for (int k = 0; k < kLanes; ++k)
                    names[k] = kDefaults[k];
                return names;
            }
    return names;
}

} // namespace Korvo::Game
