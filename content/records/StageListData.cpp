/*
 * Converts the catalogue answer's two lists to and from JSON through the converters of their
 * element records.
 */
#include "content/records/StageListData.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const StageListData& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "items", m.items);
    Write(j, "filters", m.filters);
}

void from_json(const nlohmann::json& j, StageListData& m) {
    using namespace JsonFields;
    RequireObject(j, "StageListData");
    m = StageListData{};
    // An empty array gives an empty list; a missing or non-array member stays null.
    Read(j, "items", m.items);
    Read(j, "filters", m.filters);
}

} // namespace Korvo::Game
