/*
 * Maps a song's unlock state to a two-key JSON object and back.
 */
#include "content/records/RestrictionModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const RestrictionModel& m) {
    using namespace JsonFields;
    j = Json::object();
    // Both members are plain values, so they are written even at 0 and false.
    Write(j, "unlock_type", m.unlockType);
    Write(j, "unlock_status", m.unlockStatus);
}

void from_json(const nlohmann::json& j, RestrictionModel& m) {
    using namespace JsonFields;
    RequireObject(j, "RestrictionModel");
    m = RestrictionModel{};
    Read(j, "unlock_type", m.unlockType);
    Read(j, "unlock_status", m.unlockStatus);
}

} // namespace Korvo::Game
