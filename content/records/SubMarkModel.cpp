/*
 * Reads and writes a badge as a JSON object holding the one key tag.
 */
#include "content/records/SubMarkModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const SubMarkModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "tag", m.tag);
}

void from_json(const nlohmann::json& j, SubMarkModel& m) {
    using namespace JsonFields;
    RequireObject(j, "SubMarkModel");
    // A missing tag must end as 0, not as m's old value.
    m = SubMarkModel{};
    Read(j, "tag", m.tag);
}

} // namespace Korvo::Game
