#pragma once
// The remote configuration's last activated values on disk, so a start without network answers
// with them instead of the built-in defaults, and the time of the fetch that produced them, which
// the minimum fetch interval is measured from.
//
// File: "remote_config_cache.json" in the given directory:
//   {"format": 1, "fetched_at_ms": 1700000000000, "values": {"ab_flag": "grid", ...}}
// Values are JSON scalars in the order they were activated. Saving is atomic (temp file, fsync,
// rename, fsync of the directory), so a killed process leaves the old file or the new one. A
// missing file is no cache; one that is not JSON, too large, of another format or without a
// "values" object is no cache and one log line (the next save replaces it); a value that is not
// a scalar is skipped, and a fetch time that is not a whole number counts as "never fetched".
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Korvo::Game {

struct RemoteConfigSnapshot {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    std::optional<int64_t> fetchedAtMs;
};

class RemoteConfigCache {
public:
    static constexpr const char* kFileName = "remote_config_cache.json";
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

    static std::optional<RemoteConfigSnapshot> Load(const std::filesystem::path& dir);
    // Returns false (and logs) when the file could not be written; the previous file is kept.
    static bool Save(const std::filesystem::path& dir, const RemoteConfigSnapshot& snapshot);

    // Only the scalar members of `object` (strings, booleans, numbers), in order.
    static nlohmann::ordered_json ScalarsOf(const nlohmann::ordered_json& object);
};

} // namespace Korvo::Game
