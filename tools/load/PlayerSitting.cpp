/*
 * Plays one simulated player's sitting against the server and books every request in the shared
 * LoadStats. Run walks through the steps in order and hands each one to Call, which has Target
 * build the signed query, times the exchange, checks the answer and records latency and failure.
 * One seeded generator supplies the signature salts, the song choice and the score, so adding,
 * dropping or reordering a call shifts all later draws. The connection and the stats are held by
 * reference and must outlive the sitting.
 */
#include "tools/load/PlayerSitting.h"

#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "services/RequestSignature.h"
#include "services/ResultIntegrity.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace Quorlin::Load {
namespace {

using Json = nlohmann::json;
using Korvo::Netwrok::RequestSignature;
using Clock = std::chrono::steady_clock;

// Wall-clock time, because the value travels to the server in the query and in event timestamps.
// Latencies use the steady Clock instead, which a clock adjustment cannot bend.
int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Device ids and tokens here are letters, digits and '-': nothing to percent-encode.
std::string FirstStageSid(const Json& song) {
    // The easiest level that has a stage wins, so a song with only a hard stage yields that one;
    // with no stage at all the sid is empty.
    for (const char* level : {"easy", "normal", "hard"}) {
        const auto it = song.find(level);
        if (it != song.end() && it->is_object() && it->contains("stage")) return (*it)["stage"].value("sid", "");
    }
    return {};
}

} // namespace

PlayerSitting::PlayerSitting(LoadConnection& connection, LoadStats& stats, std::string udid,
                             int64_t signatureConstant, int eventsPerUpload, uint64_t seed)
    : _connection(connection), _stats(stats), _udid(std::move(udid)), _signatureConstant(signatureConstant),
      _eventsPerUpload(eventsPerUpload), _random(seed) {}

std::string PlayerSitting::Target(const std::string& method, const std::string& path, const std::string& query,
                                  const std::string& body) {
    // Read once, since the signature and the ts parameter must carry the same time.
    const int64_t ts = WallMs();
    const auto salt = static_cast<uint32_t>(_random());
    const std::string jms =
        RequestSignature::Sign(salt, _udid, RequestSignature::Utf16Length(_udid), ts, _signatureConstant,
                               Korvo::Netwrok::SignedRequest{method, path, body});
    // The caller's query goes first and gets a joining '&' only when it is not empty: "aid=7"
    // becomes "?aid=7&appname=...", an empty one "?appname=...".
    std::string t = path + "?" + query + (query.empty() ? "" : "&") + "appname=Quorlin2&ts=" + std::to_string(ts) +
                    "&unique_device_id=" + _udid + "&jms=" + jms;
    return t;
}

bool PlayerSitting::Call(const char* endpoint, const std::string& method, const std::string& path,
                         const std::string& query, const std::string& body, std::string* data,
                         const std::string& headers) {
    // Signed before the clock starts, so the cost of signing stays out of the latency. The same
    // body goes to Target and to Send.
    const std::string target = Target(method, path, query, body);
    // Header lines are simply concatenated, so each one passed in must end with its own CRLF.
    const std::string type = method == "POST" ? "Content-Type: application/json\r\n" : "";
    const auto start = Clock::now();
    const LoadAnswer answer = _connection.Send(method, target, body, type + headers);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bool ok = answer.status == 200;
    // Status 0 stands for no HTTP answer, and then the connection's own error text is kept.
    std::string problem = answer.status == 0 ? answer.error : "HTTP " + std::to_string(answer.status);
    if (ok) {
        // HTTP 200 is not enough: the envelope's status must be 1 too. Parsing without exceptions
        // turns a malformed body into a non-object, which counts as a failure.
        const Json envelope = Json::parse(answer.body, nullptr, false);
        ok = envelope.is_object() && envelope.value("status", 0) == 1;
        if (!ok) problem = "envelope " + answer.body.substr(0, 200);
        // Handed back as JSON text; a missing "data" becomes "null", which the caller's is_object
        // check rejects.
        if (ok && data != nullptr) *data = envelope.contains("data") ? envelope["data"].dump() : "null";
    } else if (!answer.body.empty()) {
        problem += " " + answer.body.substr(0, 200);
    }
    _stats.Add(endpoint, ms, ok);
    if (!ok && _stats.errorSamples.size() < 10) _stats.errorSamples.push_back(std::string(endpoint) + ": " + problem);
    return ok;
}

bool PlayerSitting::Run() {
    std::string data;
    // Only this step and the song list can end the sitting. The results of the other calls are
    // ignored here, as Call has already counted them.
    if (!Call("device_id", "GET", "/common/unique_device_id", "", "", nullptr)) return false;
    Call("time_sync", "GET", "/common/time/sync", "", "", nullptr);
    if (!Call("list", "GET", "/quorlin/stage/list", "", "", &data)) return false;
    const Json list = Json::parse(data, nullptr, false);
    if (!list.is_object() || !list.contains("items") || !list["items"].is_array() || list["items"].empty()) {
        // Call has booked the answer as good by now, so an unusable list is booked as a failed
        // entry of its own.
        _stats.Add("list", 0, false);
        _stats.errorSamples.push_back("list: no songs to play");
        return false;
    }
    const Json& items = list["items"];
    const Json& song = items[_random() % items.size()];
    const std::string aid = song.value("aid", "");
    const std::string sid = FirstStageSid(song);
    Call("info", "GET", "/quorlin/stage/info", "aid=" + aid, "", nullptr);
    Call("unlock", "POST", "/quorlin/stage/unlocking", "", Json{{"aid", aid}, {"reason", "ad"}}.dump(), nullptr);

    // One play: a score out of the stage's full score, reported with its integrity code.
    const int64_t fullScore = 1000;
    // Both ends are possible, 0 to 1000. A score of 437 reports a progress of 43, the division
    // rounding down.
    const auto score = static_cast<int64_t>(_random() % (fullScore + 1));
    const std::string clientId = _udid + "-play-1";
    const Json report = {{"sid", sid},       {"aid", aid},    {"client_id", clientId},
                         {"progress", static_cast<int>(score * 100 / fullScore)},
                         {"score", score},   {"full_score", fullScore},
                         {"perfect", score / 3}, {"great", 10}, {"good", 5}, {"miss", 2},
                         {"has_full_combo", false}, {"blood", 40}};
    // Computed from the same score, full score, client id and sid as the report above; a change to
    // one must reach both.
    const std::string rjm = Korvo::Netwrok::ResultIntegrity::Rjm(score, fullScore, _udid, clientId, sid);
    Call("report", "POST", "/quorlin/result/report", "rjm=" + rjm, report.dump(), nullptr);

    const std::string token = "load-token-" + _udid;
    Call("push_token", "POST", "/common/push/token", "", Json{{"token", token}, {"enabled", true}}.dump(), nullptr);

    Json events = Json::array();
    // One base time plus the index gives the events of an upload ascending, distinct timestamps.
    const int64_t now = WallMs();
    for (int i = 0; i < _eventsPerUpload; ++i)
        events.push_back({{"log_id", _udid + "-" + std::to_string(i)},
                          {"event", "play_step"},
                          {"label", sid},
                          {"session_id", _udid + "-s"},
                          {"is_active", true},
                          {"timestamp", now + i}});
    const Json upload = {{"header", {{"udid", _udid}, {"app_version", "load"}}}, {"data", events}};
    // Compressed before Call, so the signature covers the bytes that are actually sent.
    const std::string gz = Platform::ToString(Platform::Gzip::Compress(Platform::AsBytes(upload.dump())));
    Call("events", "POST", "/service/log/event", "", gz, nullptr, "Content-Encoding: gzip\r\n");

    Call("push_poll", "GET", "/common/push/poll", "after=0&wait_ms=0", "", nullptr);
    return true;
}

} // namespace Quorlin::Load
