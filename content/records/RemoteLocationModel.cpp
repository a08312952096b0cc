/*
 * Converts the record to and from a JSON object with the keys url, size and md5.
 */
#include "content/records/RemoteLocationModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

void to_json(nlohmann::json& j, const RemoteLocationModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "url", m.url);
    Write(j, "size", m.size);
    Write(j, "md5", m.md5);
}

void from_json(const nlohmann::json& j, RemoteLocationModel& m) {
    using namespace JsonFields;
    RequireObject(j, "RemoteLocationModel");
    // Read leaves a field alone when its member is missing, so values from an earlier use of m
    // must go first.
    m = RemoteLocationModel{};
    Read(j, "url", m.url);
    Read(j, "size", m.size);
    Read(j, "md5", m.md5);
}

} // namespace Korvo::Game
