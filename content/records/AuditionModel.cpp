/*
 * Converts a song excerpt's identifier and its start and end to and from JSON under matching keys.
 */
#include "content/records/AuditionModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const AuditionModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "yid", m.yid);
    Write(j, "end", m.end);
    Write(j, "start", m.start);
}

void from_json(const nlohmann::json& j, AuditionModel& m) {
    using namespace JsonFields;
    RequireObject(j, "AuditionModel");
    // Clears whatever the target held before the fields are read.
    m = AuditionModel{};
    Read(j, "yid", m.yid);
    Read(j, "end", m.end);
    Read(j, "start", m.start);
}

} // namespace Korvo::Game
