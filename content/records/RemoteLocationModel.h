#pragma once
// One downloadable file on the content store.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Korvo::Game {

struct RemoteLocationModel {
    // "url": absolute address; its last path segment is the file's name, from which the cache
    // name's extension and the decryption key are derived.
    std::optional<std::string> url;
    int32_t size = 0;               // "size": announced bytes, never compared with the download
    std::optional<std::string> md5; // "md5": names the file in the cache

    bool operator==(const RemoteLocationModel&) const = default;
};

void to_json(nlohmann::json& j, const RemoteLocationModel& m);
void from_json(const nlohmann::json& j, RemoteLocationModel& m);

} // namespace Korvo::Game
