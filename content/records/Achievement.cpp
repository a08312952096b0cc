/*
 * Converts a player's best progress and score to and from JSON, using the same two keys in both
 * directions.
 */
#include "content/records/Achievement.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const Achievement& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "top_progress", m.topProgress);
    Write(j, "top_score", m.topScore);
}

void from_json(const nlohmann::json& j, Achievement& m) {
    using namespace JsonFields;
    RequireObject(j, "Achievement");
    // Resetting first keeps a reused object from carrying over old values.
    m = Achievement{};
    Read(j, "top_progress", m.topProgress);
    Read(j, "top_score", m.topScore);
}

} // namespace Korvo::Game
