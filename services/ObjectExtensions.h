#pragma once
// Map look-ups that never raise: the value or nothing. A look-up that fails all the same (an
// absent key argument) is reported through ExceptionHelper ("TEST 1"; "TEST 2" for maps of
// 64-bit integers, which answer 0 then).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Korvo::Game {

class ObjectExtensions {
public:
    static std::optional<nlohmann::json> TryGet(const std::map<std::string, nlohmann::json>& map, const char* key);
    // 0 for an absent key too.
    static int64_t TryGet(const std::map<std::string, int64_t>& map, const char* key);
};

} // namespace Korvo::Game
