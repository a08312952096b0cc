#include "server/GameServer.h"

#include "content/records/Achievement.h"
#include "platform/core/Log.h"
#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "server/ApiEnvelope.h"
#include "server/ContentStore.h"
#include "server/CrashReports.h"
#include "server/HttpDate.h"
#include "server/QueryString.h"
#include "server/ServerDatabase.h"

// cpp-httplib stays inside this file: nothing else in the game sees its types.
#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace Quorlin::Server {

using Json = nlohmann::json;
using Korvo::Game::AudioModel;
using Korvo::Netwrok::RequestSignature;

namespace {

// Set by the pre-routing step, read back by the request log line on the same worker thread.
thread_local std::chrono::steady_clock::time_point tRequestStart{};

// The body's Content-Encoding, moved here before the library reads the body (see PreRoute).
constexpr const char* kBodyEncodingHeader = "X-Quorlin-Body-Encoding";

constexpr const char* kCacheControl = "public, max-age=86400";

std::optional<int64_t> ParseInt64(std::string_view text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Request paths are outside input: escape anything that could break the one-line log.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", u);
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string NewId() {
    // 128 bits from the system's entropy source, as 32 lower-case hex digits.
    static thread_local std::random_device device;
    Platform::Bytes bytes(16);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    return Platform::ToHex(bytes);
}

// Members of request bodies: absent is "no value"; present with the wrong type is malformed.
const Json* Member(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> StringMember(const Json& body, const char* key) {
    const Json* v = Member(body, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) throw ApiFailure(ApiStatus::Malformed, std::string("\"") + key + "\" must be a string");
    return v->get<std::string>();
}

std::string RequiredString(const Json& body, const char* key) {
    auto value = StringMember(body, key);
    if (!value || value->empty()) throw ApiFailure(ApiStatus::Malformed, std::string("\"") + key + "\" is required");
    return *value;
}

int32_t IntMember(const Json& body, const char* key, int32_t fallback = 0) {
    const Json* v = Member(body, key);
    if (v == nullptr) return fallback;
    // Non-negative numbers parse as unsigned; compare each kind in its own type.
    if (v->is_number_unsigned()) {
        if (v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return static_cast<int32_t>(v->get<uint64_t>());
        }
    } else if (v->is_number_integer()) {
        const auto n = v->get<int64_t>();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
            return static_cast<int32_t>(n);
        }
    }
    throw ApiFailure(ApiStatus::Malformed, std::string("\"") + key + "\" must be a 32-bit integer");
}

bool BoolMember(const Json& body, const char* key, bool fallback) {
    const Json* v = Member(body, key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) throw ApiFailure(ApiStatus::Malformed, std::string("\"") + key + "\" must be a boolean");
    return v->get<bool>();
}

// Event documents follow the records' rule instead: a wrong-typed member is simply absent, so
// one odd value never costs the rest of the player's log.
std::optional<std::string> LooseString(const Json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool ETagMatches(const std::string& header, const std::string& etag) {
    // If-None-Match: "*" or a list of entity tags; the comparison is weak (W/ ignored).
    std::string_view list = header;
    const std::string_view bare = std::string_view(etag);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view one = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!one.empty() && (one.front() == ' ' || one.front() == '\t'))
            one.remove_prefix(1);
        while (!one.empty() && (one.back() == ' ' || one.back() == '\t'))
            one.remove_suffix(1);
        if (one == "*") return true;
        if (one.substr(0, 2) == "W/") one.remove_prefix(2);
        if (one == bare) return true;
    }
    return false;
}

} // namespace

struct GameServer::Impl {
    GameServerConfig config;
    ContentStore store;
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<CrashReports> crashReports;
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    bool started = false;
    bool stopped = false;
    int port = 0;

    struct ApiRequest {
        const httplib::Request& http;
        QueryParams query;
        std::string udid; // "unique_device_id", empty before the device has one
    };
    using ApiHandler = std::function<Json(const ApiRequest&)>;
    // A handler that answers its data already serialised (the catalogue list).
    using ApiTextHandler = std::function<std::string(const ApiRequest&)>;

    // The catalogue's songs serialised once at start; a list request re-serialises only the
    // songs the asking device has unlocked or played.
    std::vector<std::string> songText;
    std::string filtersText;

    int64_t Now() const {
        if (config.clockMs) return config.clockMs();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    static void Answer(httplib::Response& res, int httpStatus, const Json& envelope) {
        res.status = httpStatus;
        // Messages can quote request bytes that are not UTF-8; replace them rather than fail.
        res.set_content(envelope.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    }

    static void Fail(httplib::Response& res, ApiStatus status, const std::string& message) {
        Answer(res, ApiEnvelope::HttpStatusFor(status), ApiEnvelope::Failure(status, message));
    }

    bool SignatureValid(const QueryParams& query) const {
        const std::string jms = QueryString::Get(query, "jms");
        const auto ts = ParseInt64(QueryString::Get(query, "ts"));
        if (jms.empty() || !ts) return false;
        return RequestSignature::Verify(jms, QueryString::Get(query, "unique_device_id"), *ts,
                                        config.signatureConstant);
    }

    // Every API route: decode the query, check the signature, run the handler, wrap the result.
    // Nothing a request carries can escape as an exception.
    static std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

    httplib::Server::Handler Api(ApiHandler handler) {
        return ApiText([handler = std::move(handler)](const ApiRequest& api) { return Dump(handler(api)); });
    }

    httplib::Server::Handler ApiText(ApiTextHandler handler) {
        return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            try {
                auto query = QueryString::Parse(req.target);
                if (!query) throw ApiFailure(ApiStatus::Malformed, "malformed query");
                if (!SignatureValid(*query)) throw ApiFailure(ApiStatus::BadSignature, "bad signature");
                ApiRequest api{req, std::move(*query), {}};
                api.udid = QueryString::Get(api.query, "unique_device_id");
                // The success envelope around already serialised data, keys in the order the
                // JSON writer would put them.
                res.status = 200;
                res.set_content(R"({"data":)" + handler(api) + R"(,"err_msg":"","status":1})", "application/json");
            } catch (const ApiFailure& e) {
                Fail(res, e.Status(), e.what());
            } catch (const Json::exception& e) {
                Fail(res, ApiStatus::Malformed, std::string("malformed JSON: ") + e.what());
            } catch (const DatabaseError& e) {
                Platform::Log::Tagged("GameServer", std::string("storage failure: ") + e.what());
                Fail(res, ApiStatus::ServerError, "storage failure");
            } catch (const std::exception& e) {
                Platform::Log::Tagged("GameServer", std::string("request failed: ") + e.what());
                Fail(res, ApiStatus::ServerError, "internal error");
            }
        };
    }

    // The body as the client meant it: gzip bodies inflated, never beyond `cap` bytes.
    static std::string BodyText(const httplib::Request& req, std::size_t cap, bool mustBeGzip) {
        const std::string encoding = req.get_header_value(kBodyEncodingHeader);
        const bool magic = req.body.size() >= 2 && static_cast<unsigned char>(req.body[0]) == 0x1f &&
                           static_cast<unsigned char>(req.body[1]) == 0x8b;
        if (!encoding.empty() && encoding != "gzip" && encoding != "identity") {
            throw ApiFailure(ApiStatus::Unsupported, "unsupported Content-Encoding");
        }
        const bool gzip = encoding == "gzip" || (mustBeGzip && magic);
        if (!gzip) {
            if (mustBeGzip) throw ApiFailure(ApiStatus::Malformed, "the body must be gzip");
            return req.body;
        }
        try {
            return Platform::ToString(Platform::Gzip::Decompress(Platform::AsBytes(req.body), cap));
        } catch (const Platform::GzipTooLargeError&) {
            throw ApiFailure(ApiStatus::TooLarge, "the body expands beyond " + std::to_string(cap) + " bytes");
        } catch (const Platform::GzipError& e) {
            throw ApiFailure(ApiStatus::Malformed, std::string("bad gzip body: ") + e.what());
        }
    }

    static Json BodyObject(const httplib::Request& req, std::size_t cap) {
        const std::string text = BodyText(req, cap, false);
        if (text.empty()) throw ApiFailure(ApiStatus::Malformed, "a JSON body is required");
        Json body = Json::parse(text); // parse_error -> malformed envelope
        if (!body.is_object()) throw ApiFailure(ApiStatus::Malformed, "the body must be a JSON object");
        return body;
    }

    static void RequireDevice(const ApiRequest& api) {
        if (api.udid.empty()) throw ApiFailure(ApiStatus::Malformed, "\"unique_device_id\" is required");
    }

    // The catalogue's song as this device sees it: its unlock and its best progress per stage.
    static Json Personalize(AudioModel song, const std::set<std::string>& unlocked,
                            const std::map<std::string, int32_t>& best) {
        if (song.restriction && song.aid && unlocked.count(*song.aid) > 0) song.restriction->unlockStatus = true;
        for (auto* stage : {&song.easy, &song.normal, &song.hard}) {
            if (!*stage || !(*stage)->stage || !(*stage)->stage->sid) continue;
            auto it = best.find(*(*stage)->stage->sid);
            if (it != best.end()) (*stage)->achievement = Korvo::Game::Achievement{it->second};
        }
        return song;
    }

    std::string StageList(const ApiRequest& api) {
        std::set<std::string> unlocked;
        std::map<std::string, int32_t> best;
        if (!api.udid.empty()) {
            unlocked = db->UnlockedSongs(api.udid);
            best = db->BestProgress(api.udid);
        }
        std::string items = "[";
        const auto& songs = store.Items();
        for (std::size_t i = 0; i < songs.size(); ++i) {
            if (i > 0) items += ",";
            items +=
                HasDeviceState(songs[i], unlocked, best) ? Dump(Personalize(songs[i], unlocked, best)) : songText[i];
        }
        items += "]";
        return R"({"filters":)" + filtersText + R"(,"items":)" + items + "}";
    }

    static bool HasDeviceState(const AudioModel& song, const std::set<std::string>& unlocked,
                               const std::map<std::string, int32_t>& best) {
        if (song.restriction && song.aid && unlocked.count(*song.aid) > 0) return true;
        for (const auto* stage : {&song.easy, &song.normal, &song.hard}) {
            if (*stage && (*stage)->stage && (*stage)->stage->sid && best.count(*(*stage)->stage->sid) > 0) return true;
        }
        return false;
    }

    Json StageInfo(const ApiRequest& api) {
        const std::string aid = QueryString::Get(api.query, "aid");
        if (aid.empty()) throw ApiFailure(ApiStatus::Malformed, "\"aid\" is required");
        const AudioModel* song = store.FindSong(aid);
        if (song == nullptr) throw ApiFailure(ApiStatus::NotFound, "unknown aid");
        std::set<std::string> unlocked;
        std::map<std::string, int32_t> best;
        if (!api.udid.empty()) {
            unlocked = db->UnlockedSongs(api.udid);
            best = db->BestProgress(api.udid);
        }
        return {{"item", Personalize(*song, unlocked, best)}};
    }

    Json Unlocking(const ApiRequest& api) {
        RequireDevice(api);
        const Json body = BodyObject(api.http, config.maxBodyBytes);
        const std::string aid = RequiredString(body, "aid");
        const std::string reason = StringMember(body, "reason").value_or("");
        if (store.FindSong(aid) == nullptr) throw ApiFailure(ApiStatus::NotFound, "unknown aid");
        db->RecordUnlock(api.udid, aid, reason, Now());
        return {{"aid", aid}, {"unlock_status", true}};
    }

    Json ResultReport(const ApiRequest& api) {
        RequireDevice(api);
        const Json body = BodyObject(api.http, config.maxBodyBytes);
        ServerDatabase::ResultReport r;
        r.sid = RequiredString(body, "sid");
        const AudioModel* song = store.FindSongOfStage(r.sid);
        if (song == nullptr) throw ApiFailure(ApiStatus::NotFound, "unknown sid");
        r.aid = StringMember(body, "aid").value_or(*song->aid);
        if (r.aid != *song->aid) throw ApiFailure(ApiStatus::Malformed, "\"aid\" does not own \"sid\"");
        r.clientId = StringMember(body, "client_id");
        if (Member(body, "progress") == nullptr) throw ApiFailure(ApiStatus::Malformed, "\"progress\" is required");
        r.progress = IntMember(body, "progress");
        if (r.progress < 0 || r.progress > 100) throw ApiFailure(ApiStatus::Malformed, "\"progress\" is a percentage");
        r.score = IntMember(body, "score");
        r.perfect = IntMember(body, "perfect");
        r.great = IntMember(body, "great");
        r.good = IntMember(body, "good");
        r.miss = IntMember(body, "miss");
        r.hasFullCombo = BoolMember(body, "has_full_combo", false);
        r.blood = IntMember(body, "blood");
        r.fullScore = IntMember(body, "full_score");
        if (const Json* raids = Member(body, "raids")) {
            if (!raids->is_array()) throw ApiFailure(ApiStatus::Malformed, "\"raids\" must be a list");
            for (const Json& aid : *raids) {
                if (!aid.is_string()) throw ApiFailure(ApiStatus::Malformed, "\"raids\" must hold strings");
            }
            r.raidsJson = raids->dump();
        }
        r.rjm = QueryString::Get(api.query, "rjm");
        const int32_t top = db->RecordResult(api.udid, r, Now());
        return {{"sid", r.sid}, {"achievement", Korvo::Game::Achievement{top}}};
    }

    Json UniqueDeviceId(const ApiRequest& api) {
        const auto ids = db->IssueDeviceIds(api.udid, QueryString::Get(api.query, "afuid"), NewId, Now());
        const Json* shms = Member(store.AppConfig(), "shms");
        const bool sh = shms == nullptr || !shms->is_boolean() || shms->get<bool>();
        return {{"unique_device_id", ids.uniqueDeviceId}, {"auid", ids.auid}, {"shms", sh}};
    }

    Json TimeSync(const ApiRequest&) { return {{"timestamp", Now()}}; }

    Json AppConfig(const ApiRequest&) { return store.AppConfig(); }

    Json Advertise(const ApiRequest&) {
        if (store.AdConfig()) return *store.AdConfig();
        return DefaultAdConfig::Document(config.adUnits);
    }

    Json PushToken(const ApiRequest& api) {
        RequireDevice(api);
        const Json body = BodyObject(api.http, config.maxBodyBytes);
        const std::string token = RequiredString(body, "token");
        const bool enabled = BoolMember(body, "enabled", true);
        db->SavePushToken(api.udid, token, enabled, Now());
        return {{"token", token}, {"enabled", enabled}};
    }

    Json EventLog(const ApiRequest& api) {
        const std::string text = BodyText(api.http, config.maxInflatedBytes, true);
        const Json doc = Json::parse(text);
        if (!doc.is_object()) throw ApiFailure(ApiStatus::Malformed, "the document must be a JSON object");
        const Json* data = Member(doc, "data");
        if (data == nullptr || !data->is_array()) throw ApiFailure(ApiStatus::Malformed, "\"data\" must be a list");
        const Json* header = Member(doc, "header");
        const std::string headerText = header != nullptr && header->is_object() ? header->dump() : "{}";

        std::vector<ServerDatabase::EventRow> rows;
        std::size_t skipped = 0;
        for (const Json& e : *data) {
            if (!e.is_object()) {
                ++skipped;
                continue;
            }
            ServerDatabase::EventRow row;
            row.logId = LooseString(e, "log_id");
            row.label = LooseString(e, "label");
            row.sessionId = LooseString(e, "session_id");
            if (auto it = e.find("is_active"); it != e.end() && it->is_boolean()) row.isActive = it->get<bool>();
            row.event = LooseString(e, "event");
            if (auto it = e.find("timestamp"); it != e.end() && it->is_number_integer() && !it->is_number_unsigned()) {
                row.timestamp = it->get<int64_t>();
            } else if (it != e.end() && it->is_number_unsigned() &&
                       it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                row.timestamp = static_cast<int64_t>(it->get<uint64_t>());
            }
            row.refer = LooseString(e, "refer");
            if (auto it = e.find("extra"); it != e.end() && it->is_object()) row.extraJson = it->dump();
            rows.push_back(std::move(row));
        }
        const auto result = db->StoreEvents(api.udid, headerText, rows, Now());
        return {{"stored", result.stored}, {"duplicates", result.duplicates}, {"skipped", skipped}};
    }

    // The content store: GET/HEAD /files/<path> with validators for revalidating caches.
    void ContentFileRoute(const httplib::Request& req, httplib::Response& res) {
        // The raw target, decoded here segment by segment, so an escaped "/" or "\" can only
        // ever be part of one name (and is then refused), never a separator.
        auto segments = QueryString::PathSegments(QueryString::PathOf(req.target));
        if (!segments || segments->empty() || segments->front() != "files") {
            return Fail(res, ApiStatus::Malformed, "malformed path");
        }
        segments->erase(segments->begin());
        const auto file = store.ResolveFile(*segments);
        if (!file) return Fail(res, ApiStatus::NotFound, "no such file");

        res.set_header("ETag", file->etag);
        res.set_header("Last-Modified", HttpDate::Format(file->modifiedSeconds));
        res.set_header("Cache-Control", kCacheControl);
        // If-None-Match wins over If-Modified-Since when both are sent.
        if (req.has_header("If-None-Match")) {
            if (ETagMatches(req.get_header_value("If-None-Match"), file->etag)) {
                res.status = 304;
                return;
            }
        } else if (req.has_header("If-Modified-Since")) {
            const auto since = HttpDate::Parse(req.get_header_value("If-Modified-Since"));
            if (since && file->modifiedSeconds <= *since) {
                res.status = 304;
                return;
            }
        }
        auto in = std::make_shared<std::ifstream>(file->path, std::ios::binary);
        if (!*in) return Fail(res, ApiStatus::NotFound, "no such file");
        res.status = 200;
        res.set_content_provider(static_cast<std::size_t>(file->size), file->contentType,
                                 [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     in->clear();
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     const std::size_t want = std::min(length, sizeof buffer);
                                     in->read(buffer, static_cast<std::streamsize>(want));
                                     const auto got = static_cast<std::size_t>(in->gcount());
                                     if (got == 0) return false; // the file shrank under us: end the answer
                                     return sink.write(buffer, got);
                                 });
    }

    // Runs before the body is read.
    httplib::Server::HandlerResponse PreRoute(const httplib::Request& req, httplib::Response& res) {
        tRequestStart = std::chrono::steady_clock::now();
        // The library would inflate a gzip body itself, with no limit on the result. Taking the
        // encoding off the request leaves the raw bytes to us, inflated through the capped
        // decompressor. The request object is the library's own mutable one; it is only handed
        // to this hook as const.
        auto& mutableReq = const_cast<httplib::Request&>(req);
        mutableReq.headers.erase(kBodyEncodingHeader);
        if (req.has_header("Content-Encoding")) {
            std::string encoding = req.get_header_value("Content-Encoding");
            for (auto& c : encoding)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            mutableReq.headers.erase("Content-Encoding");
            mutableReq.headers.emplace(kBodyEncodingHeader, encoding);
        }
        // The size cap is enforced on Content-Length; a chunked body or one read to the end of the
        // connection would bypass it, so such requests are refused before anything is read.
        // The methods whose body the library reads (the others never have one read).
        const bool hasBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                             req.method == "DELETE" || req.method == "PRI";
        if (hasBody && (req.has_header("Transfer-Encoding") || !req.has_header("Content-Length"))) {
            Fail(res, ApiStatus::LengthRequired, "a body needs a Content-Length");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void LogRequest(const httplib::Request& req, const httplib::Response& res) {
        char timing[32] = "";
        if (tRequestStart != std::chrono::steady_clock::time_point{}) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart).count();
            std::snprintf(timing, sizeof timing, " %.1fms", ms);
            tRequestStart = {};
        }
        // The query is left out: it carries the device's ids and its signature.
        const std::string line = req.remote_addr + " " + Printable(req.method) + " " +
                                 Printable(QueryString::PathOf(req.target)) + " " + std::to_string(res.status) + " " +
                                 std::to_string(res.body.empty() ? res.content_length_ : res.body.size()) + "B" +
                                 timing;
        if (config.requestLog) {
            config.requestLog(line);
        } else {
            Platform::Log::Tagged("quorlin-server", line);
        }
    }

    void Routes() {
        http.Get("/quorlin/stage/list", ApiText([this](const ApiRequest& r) { return StageList(r); }));
        http.Get("/quorlin/stage/info", Api([this](const ApiRequest& r) { return StageInfo(r); }));
        http.Post("/quorlin/stage/unlocking", Api([this](const ApiRequest& r) { return Unlocking(r); }));
        http.Post("/quorlin/result/report", Api([this](const ApiRequest& r) { return ResultReport(r); }));
        http.Get("/common/unique_device_id", Api([this](const ApiRequest& r) { return UniqueDeviceId(r); }));
        http.Get("/common/time/sync", Api([this](const ApiRequest& r) { return TimeSync(r); }));
        http.Get("/app_config", Api([this](const ApiRequest& r) { return AppConfig(r); }));
        http.Get("/app_config/advertise", Api([this](const ApiRequest& r) { return Advertise(r); }));
        http.Post("/common/push/token", Api([this](const ApiRequest& r) { return PushToken(r); }));
        http.Post("/service/log/event", Api([this](const ApiRequest& r) { return EventLog(r); }));
        http.Post(CrashReports::kPath, Api([this](const ApiRequest& r) {
                      return crashReports->Accept(r.udid, BodyText(r.http, CrashReports::kMaxInflatedBytes, false),
                                                  Now());
                  }));
        http.Get(R"(/files/.+)", [this](const httplib::Request& req, httplib::Response& res) {
            try {
                ContentFileRoute(req, res);
            } catch (const std::exception& e) {
                Platform::Log::Tagged("GameServer", std::string("file answer failed: ") + e.what());
                Fail(res, ApiStatus::ServerError, "internal error");
            }
        });

        http.set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) { return PreRoute(req, res); });
        // Answers the library makes itself (unknown path, body over the cap, bad request line)
        // get the envelope too, so every answer parses the same way.
        http.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty() || res.status == 304) return httplib::Server::HandlerResponse::Unhandled;
                const ApiStatus status = ApiEnvelope::StatusForHttp(res.status);
                res.set_content(ApiEnvelope::Failure(status, "HTTP " + std::to_string(res.status)).dump(),
                                "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }));
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { LogRequest(req, res); });
        http.set_payload_max_length(config.maxBodyBytes);
        // Idle keep-alive connections hold a worker; a short time-out keeps Stop() prompt.
        http.set_keep_alive_timeout(2);
        // Answers go out as a header write and a body write; without this, Nagle's algorithm
        // meeting the client's delayed ACK adds tens of milliseconds to small answers.
        http.set_tcp_nodelay(true);
    }
};

GameServer::GameServer() : _impl(std::make_unique<Impl>()) {}

GameServer::~GameServer() {
    Stop();
}

void GameServer::Start(GameServerConfig config) {
    Impl& s = *_impl;
    if (s.started) throw GameServerError("the server has already been started");
    s.started = true;
    s.config = std::move(config);
    try {
        s.store = s.config.contentDir.empty() ? ContentStore() : ContentStore::Load(s.config.contentDir);
        s.db = std::make_unique<ServerDatabase>(s.config.databasePath);
        s.crashReports = std::make_unique<CrashReports>(s.config.databasePath);
    } catch (const std::exception& e) {
        throw GameServerError(e.what());
    }
    s.Routes();
    if (s.config.port == 0) {
        s.port = s.http.bind_to_any_port(s.config.host);
    } else {
        s.port = s.http.bind_to_port(s.config.host, s.config.port) ? s.config.port : -1;
    }
    if (s.port <= 0) {
        throw GameServerError("cannot listen on " + s.config.host + ":" + std::to_string(s.config.port));
    }
    s.store.PublishUnder(s.config.publicUrl.empty() ? BaseUrl() : s.config.publicUrl);
    for (const AudioModel& song : s.store.Items())
        s.songText.push_back(Impl::Dump(Json(song)));
    Json filters = Json::array();
    for (const auto& filter : s.store.Filters())
        filters.push_back(filter);
    s.filtersText = Impl::Dump(filters);
    s.thread = std::thread([&s] {
        s.http.listen_after_bind();
        s.listenEnded = true;
    });
    // The socket already queues connections; waiting for the accept loop makes an immediate
    // Stop() reliable (stopping before the loop runs would be lost).
    while (!s.http.is_running() && !s.listenEnded)
        std::this_thread::yield();
    if (!s.http.is_running()) {
        s.thread.join();
        throw GameServerError("the listener on " + BaseUrl() + " ended at once");
    }
}

void GameServer::Stop() {
    Impl& s = *_impl;
    if (!s.thread.joinable() || s.stopped) return;
    s.stopped = true;
    s.http.stop();
    s.thread.join();
}

bool GameServer::IsRunning() const {
    return _impl->http.is_running();
}

int GameServer::Port() const {
    return _impl->port;
}

std::string GameServer::BaseUrl() const {
    const std::string& host = _impl->config.host;
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(_impl->port);
}

ServerDatabase& GameServer::Database() {
    if (!_impl->db) throw GameServerError("the server has not been started");
    return *_impl->db;
}

} // namespace Quorlin::Server
