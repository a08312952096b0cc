/*
 * Converts a snapshot to and from one small JSON file. Load checks from the outside in (size,
 * syntax, format, values) and gives up with a log line at the first check that fails, while a bad
 * fetch time only leaves that field unset. Both directions pass the values through ScalarsOf, so
 * nested data is neither written nor returned.
 */
#include "services/RemoteConfigCache.h"

#include "platform/core/JsonDepth.h"
#include "platform/core/AtomicFile.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace Korvo::Game {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Quorlin::Platform::Log;

// Written by Save and demanded by Load: changing it makes existing files count as no cache.
constexpr int kFormat = 1;

void Ignored(const fs::path& file, const std::string& why) {
    Log::Tagged("RemoteConfig", "cache " + file.string() + " ignored: " + why);
}

} // namespace

Json RemoteConfigCache::ScalarsOf(const Json& object) {
    Json out = Json::object();
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items()) {
        if (value.is_string() || value.is_boolean() || value.is_number()) out[key] = value;
    }
    return out;
}

std::optional<RemoteConfigSnapshot> RemoteConfigCache::Load(const fs::path& dir) {
    const fs::path file = dir / kFileName;
    std::error_code ec;
    // With ec given, exists does not raise; an error here reads as a missing file and is not
    // logged.
    if (!fs::exists(file, ec)) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec) {
        Ignored(file, ec.message());
        return std::nullopt;
    }
    // Tested before reading, so an oversized file is not pulled into memory.
    if (size > kMaxFileBytes) {
        Ignored(file, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The library's parser keeps its own stack, so nesting cannot exhaust ours.
    const Json doc = Quorlin::Platform::JsonDepth::Parse<Json>(text);
    if (doc.is_discarded() || !doc.is_object()) {
        Ignored(file, "not a JSON object");
        return std::nullopt;
    }
    const auto format = doc.find("format");
    // The type is tested before get, and 1.0 does not pass, being a floating-point number.
    if (format == doc.end() || !format->is_number_integer() || format->get<int64_t>() != kFormat) {
        Ignored(file, "unknown format");
        return std::nullopt;
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        Ignored(file, "no \"values\" object");
        return std::nullopt;
    }
    RemoteConfigSnapshot snapshot;
    snapshot.values = ScalarsOf(*values);
    // The parser stores a non-negative integer as unsigned and a negative one as signed. So
    // 1700000000000 takes the second branch, where the bound keeps the cast to int64_t from
    // overflowing, and -5 takes this one.
    if (const auto at = doc.find("fetched_at_ms");
        at != doc.end() && at->is_number_integer() && !at->is_number_unsigned()) {
        snapshot.fetchedAtMs = at->get<int64_t>();
    } else if (at != doc.end() && at->is_number_unsigned() &&
               at->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        snapshot.fetchedAtMs = static_cast<int64_t>(at->get<uint64_t>());
    }
    return snapshot;
}

bool RemoteConfigCache::Save(const fs::path& dir, const RemoteConfigSnapshot& snapshot) {
    Json doc = {{"format", kFormat}, {"values", ScalarsOf(snapshot.values)}};
    // An absent member, not 0, stands for never fetched; Load gives it back as an empty optional.
    if (snapshot.fetchedAtMs) doc["fetched_at_ms"] = *snapshot.fetchedAtMs;
    // Remote texts need not be valid UTF-8; replacing keeps the cache writable.
    const std::string text = doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";

    const fs::path file = dir / kFileName;
    std::string error;
    if (!Quorlin::Platform::WriteFileAtomically(file, text, error)) {
        Log::Error("RemoteConfig >> cannot save " + file.string() + " (" + error + ")");
        return false;
    }
    return true;
}

} // namespace Korvo::Game
