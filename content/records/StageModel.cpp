/*
 * Nests a stage and the player's best in one JSON object and takes them apart again.
 */
#include "content/records/StageModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const StageModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "stage", m.stage);
    Write(j, "achievement", m.achievement);
}

void from_json(const nlohmann::json& j, StageModel& m) {
    using namespace JsonFields;
    RequireObject(j, "StageModel");
    // Without this reset, reading a never played stage into a reused m would keep the previous
    // achievement.
    m = StageModel{};
    Read(j, "stage", m.stage);
    Read(j, "achievement", m.achievement);
}

} // namespace Korvo::Game
