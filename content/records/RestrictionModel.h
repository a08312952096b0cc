#pragma once
// A song's unlock state.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace Korvo::Game {

struct RestrictionModel {
    int32_t unlockType = 0;    // "unlock_type": 1 = unlocked by watching a rewarded advertisement
    bool unlockStatus = false; // "unlock_status": true once unlocked, for good

    bool operator==(const RestrictionModel&) const = default;
};

void to_json(nlohmann::json& j, const RestrictionModel& m);
void from_json(const nlohmann::json& j, RestrictionModel& m);

} // namespace Korvo::Game
