/*
 * Converts a cover description to and from JSON and picks the address to load from its list.
 */
#include "content/records/CoverModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

std::optional<std::string> CoverModel::URL() const {
    // Absence is tested first, since an absent list cannot be asked whether it is empty.
    if (!urls || urls->empty()) return std::nullopt;
    return urls->front();
}

void to_json(nlohmann::json& j, const CoverModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "width", m.width);
    Write(j, "height", m.height);
    Write(j, "uri", m.uri);
    Write(j, "urls", m.urls);
}

void from_json(const nlohmann::json& j, CoverModel& m) {
    using namespace JsonFields;
    RequireObject(j, "CoverModel");
    // Drops the previous cover's values, including its address list.
    m = CoverModel{};
    Read(j, "width", m.width);
    Read(j, "height", m.height);
    Read(j, "uri", m.uri);
    Read(j, "urls", m.urls);
}

} // namespace Korvo::Game
