/*
 * Builds the remote configuration answer from an optional JSON file, falling back to fixed values
 * when the file cannot be used. DataText serialises what Data assembles, and Data reads the disk
 * afresh on each call, so nothing of the file's content is cached. The one thing remembered
 * between calls is the last file state, which NoteOnce keeps under a mutex so that repeated
 * requests do not repeat a log line.
 */
#include "server/routes/RemoteConfigRoute.h"

#include "server/routes/ServerContext.h"

#include "platform/core/Log.h"

#include <fstream>
#include <iterator>

namespace Quorlin::Server {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The kind each known flag is read as by the game.
bool KindMatches(const std::string& key, const Json& value) {
    if (key == "ab_flag" || key == "need_vibration" || key == "extra_blood") return value.is_string();
    if (key == "fast_ad_disable") return value.is_boolean();
    // Integer means the JSON type: 2000 matches, while 2000.0 or "2000" draws a warning.
    if (key == "waterfall_ad_delay" || key == "configuration_minimum_fetch_interval") {
        return value.is_number_integer();
    }
    // A key without a known kind cannot mismatch, so new flags pass without a warning.
    return true;
}

} // namespace

RemoteConfigRoute::RemoteConfigRoute(fs::path contentDir) : _contentDir(std::move(contentDir)) {}

RemoteConfigRoute::RemoteConfigRoute(const ServerContext& context) : RemoteConfigRoute(context.config.contentDir) {}

Json RemoteConfigRoute::Defaults() {
    return Json{{"ab_flag", "cover"},         {"need_vibration", "0"},
                {"extra_blood", "0"},         {"fast_ad_disable", false},
                {"waterfall_ad_delay", 2000}, {"configuration_minimum_fetch_interval", 14400000}};
}

// Compares and replaces the state under one lock, so two simultaneous requests cannot both log the
// same change. An empty message still updates the state: absent, then a good file, then absent
// again logs the absence twice.
void RemoteConfigRoute::NoteOnce(const std::string& state, const std::string& message) {
    std::lock_guard lock(_mutex);
    if (state == _lastState) return;
    _lastState = state;
    if (!message.empty()) Platform::Log::Tagged("GameServer", message);
}

Json RemoteConfigRoute::Data() {
    if (_contentDir.empty()) return Defaults();
    const fs::path file = _contentDir / kFileName;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        NoteOnce("absent", "no " + file.string() + ": serving the default remote configuration");
        return Defaults();
    }
    // A failed file_size gives the largest uintmax_t, so the size test below catches it even
    // though last_write_time, using the same ec, may have cleared the error.
    const auto size = fs::file_size(file, ec);
    const auto modified = fs::last_write_time(file, ec).time_since_epoch().count();
    // Size and modification time together stand for the file's state, so saving it again normally
    // allows a new log line.
    const std::string state = std::to_string(size) + "@" + std::to_string(modified);
    if (ec || size > kMaxFileBytes) {
        NoteOnce(state, file.string() + ": unreadable or larger than " + std::to_string(kMaxFileBytes) +
                            " bytes; serving the default remote configuration");
        return Defaults();
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The library's parser keeps its own stack, so deep nesting cannot exhaust ours.
    const Json doc = Json::parse(text, nullptr, false);
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before the members are read.
    if (doc.is_discarded() || !doc.is_object()) {
        NoteOnce(state, file.string() + ": not a JSON object; serving the default remote configuration");
        return Defaults();
    }
    Json out = Json::object();
    std::string warnings;
    for (const auto& [key, value] : doc.items()) {
        if (!(value.is_string() || value.is_boolean() || value.is_number())) {
            warnings += " \"" + key + "\" (not a scalar, left out)";
            continue;
        }
        if (!KindMatches(key, value)) warnings += " \"" + key + "\" (unexpected kind, served as written)";
        out[key] = value;
    }
    // Called for a clean file too, so that its state replaces an earlier one and a later problem
    // is logged again.
    NoteOnce(state, warnings.empty() ? std::string() : file.string() + ":" + warnings);
    return out;
}

std::string RemoteConfigRoute::DataText() {
    // Texts from the file need not be valid UTF-8; replace rather than fail the answer.
    return Data().dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace Quorlin::Server
