/*
 * Answers catalogue queries with the asking device's state mixed in, and records unlocks and play
 * results. The read side looks up the device state and lets the shared catalogue produce the text.
 * The write side requires a device, parses the body, checks it against the content store and only
 * then touches the database. Refusals are thrown as ApiFailure, so a request that fails a check
 * leaves no row behind. A recorded result may go on to the replay verifier, but the answer does
 * not wait for the verdict.
 */
#include "server/routes/StageRoutes.h"

#include "content/records/Achievement.h"
#include "server/body/BodyReader.h"
#include "server/body/RequestBody.h"
#include "server/routes/ResultReportCheck.h"
#include "server/routes/ServerContext.h"
#include "platform/crypto/Base64.h"
#include "playroom/replay/ReplayFile.h"

#include <limits>

namespace Quorlin::Server {

using Json = nlohmann::json;
using Korvo::Game::AudioModel;

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr std::size_t kMaxClientIdBytes = 64;
constexpr std::size_t kMaxRaids = 100;

// One loader for every route that personalises: a device without an id has no state.
ServerDatabase::DeviceState StateOf(ServerContext& context, const ApiRequest& api) {
    // An empty state lets a request without a device id still get the catalogue, with no database
    // call.
    if (api.udid.empty()) return {};
    return context.db->LoadDeviceState(api.udid);
}

// The stage `sid` of a song the store found by that sid.
const Korvo::Game::StageMetaModel& StageOf(const AudioModel& song, const std::string& sid) {
    // The slots are visited by pointer to avoid copying them. A difficulty or its stage may be
    // missing, so both are tested before the sid is read. The returned reference points into the
    // song and lives no longer than it.
    for (const auto* stage : {&song.easy, &song.normal, &song.hard}) {
        if (*stage && (*stage)->stage && (*stage)->stage->sid == sid) return *(*stage)->stage;
    }
    throw ApiFailure(ApiStatus::NotFound, "unknown sid");
}

// The play's replay ("replay": base64 of the gzip'd replay file). A report without one, or with
// one that cannot be a replay, is still kept, as the game sends it; it is rejected at once and
// never counts for the best.
void ReadReplay(const Json& body, ServerDatabase::ResultReport& r) {
    // Each path sets exactly one of rejectedBecause and replayBase64, and ResultReport relies on
    // the former to decide whether the verifier gets the result. Nothing here throws an
    // ApiFailure, since a bad replay must not lose the report.
    const Json* replay = BodyReader::Member(body, "replay");
    if (replay == nullptr || replay->is_null()) {
        r.rejectedBecause = "the result carries no replay";
        return;
    }
    if (!replay->is_string()) {
        r.rejectedBecause = "the replay is not base64 text";
        return;
    }
    const auto& text = replay->get_ref<const std::string&>();
    // The limit is on the gzip'd bytes, so it is converted to its base64 length first: 3000 bytes
    // become 4000 characters. Testing the length before decoding avoids the work of decoding an
    // oversized text.
    if (text.size() > Platform::Base64::EncodedSize(Korvo::Replay::ReplayFile::kMaxGzipBytes)) {
        r.rejectedBecause = "the replay is larger than a replay may be";
        return;
    }
    // Decoding only tests the text here; the decoded bytes are dropped and the base64 form is
    // kept.
    if (!Platform::Base64::Decode(text)) {
        r.rejectedBecause = "the replay is not base64 text";
        return;
    }
    r.replayBase64 = text;
}

} // namespace

std::string StageRoutes::List(const ApiRequest& api) {
    return _context.catalogue.List(_context.store, StateOf(_context, api));
}

std::string StageRoutes::Info(const ApiRequest& api) {
    const std::string aid = QueryString::Get(api.query, "aid");
    if (aid.empty()) throw ApiFailure(ApiStatus::Malformed, "\"aid\" is required");
    const AudioModel* song = _context.store.FindSong(aid);
    if (song == nullptr) throw ApiFailure(ApiStatus::NotFound, "unknown aid");
    // The subtraction turns the pointer into a position, so &Items()[2] gives 2. It holds only
    // while FindSong returns a pointer into the same contiguous array that Items() exposes.
    const auto index = static_cast<std::size_t>(song - _context.store.Items().data());
    return _context.catalogue.Item(_context.store, index, StateOf(_context, api));
}

Json StageRoutes::Unlocking(const ApiRequest& api) {
    ApiRoute::RequireDevice(api);
    const Json body = RequestBody::Object(api.http, _context.config.maxBodyBytes);
    const std::string aid = BodyReader::RequiredString(body, "aid");
    const std::string reason = BodyReader::String(body, "reason").value_or("");
    // Checked before RecordUnlock, so an unlock is not stored for a song the store does not know.
    if (_context.store.FindSong(aid) == nullptr) throw ApiFailure(ApiStatus::NotFound, "unknown aid");
    _context.db->RecordUnlock(api.udid, aid, reason, _context.Now());
    return {{"aid", aid}, {"unlock_status", true}};
}

Json StageRoutes::ResultReport(const ApiRequest& api) {
    ApiRoute::RequireDevice(api);
    const Json body = RequestBody::Object(api.http, _context.config.maxBodyBytes);
    ServerDatabase::ResultReport r;
    r.sid = BodyReader::RequiredString(body, "sid");
    const AudioModel* song = _context.store.FindSongOfStage(r.sid);
    if (song == nullptr) throw ApiFailure(ApiStatus::NotFound, "unknown sid");
    // The sid already determines the song, so "aid" may be left out; when it is sent, it must
    // agree.
    r.aid = BodyReader::String(body, "aid").value_or(*song->aid);
    if (r.aid != *song->aid) throw ApiFailure(ApiStatus::Malformed, "\"aid\" does not own \"sid\"");
    r.clientId = BodyReader::String(body, "client_id", kMaxClientIdBytes);
    // Int falls back to 0 for a missing member, which would pass for a real progress of 0, so
    // presence is tested separately.
    if (BodyReader::Member(body, "progress") == nullptr) {
        throw ApiFailure(ApiStatus::Malformed, "\"progress\" is required");
    }
    // A play's counts and score are never negative, its progress a percentage.
    r.progress = BodyReader::Int(body, "progress", 0, 0, 100);
    r.score = BodyReader::Int(body, "score", 0, 0, kIntMax);
    r.perfect = BodyReader::Int(body, "perfect", 0, 0, kIntMax);
    r.great = BodyReader::Int(body, "great", 0, 0, kIntMax);
    r.good = BodyReader::Int(body, "good", 0, 0, kIntMax);
    r.miss = BodyReader::Int(body, "miss", 0, 0, kIntMax);
    r.hasFullCombo = BodyReader::Bool(body, "has_full_combo", false);
    // Unlike the counts, blood may be negative and takes the whole int32_t range.
    r.blood = BodyReader::Int(body, "blood", 0, std::numeric_limits<int32_t>::min(), kIntMax);
    // A missing full score reads as 0 and is then refused by ResultReportCheck::Verify.
    r.fullScore = BodyReader::Int(body, "full_score", 0, 0, kIntMax);
    if (const Json* raids = BodyReader::Member(body, "raids")) {
        if (!raids->is_array()) throw ApiFailure(ApiStatus::Malformed, "\"raids\" must be a list");
        if (raids->size() > kMaxRaids) throw ApiFailure(ApiStatus::Malformed, "\"raids\" is too long");
        for (const Json& aid : *raids) {
            if (!aid.is_string() || aid.get_ref<const std::string&>().size() > BodyReader::kMaxTextBytes) {
                throw ApiFailure(ApiStatus::Malformed, "\"raids\" must hold song ids");
            }
        }
        r.raidsJson = CatalogueText::Dump(*raids);
    }
    // The integrity value travels in the query string, not in the body with the fields it covers.
    r.rjm = QueryString::Get(api.query, "rjm");
    if (r.rjm.size() > BodyReader::kMaxTextBytes) throw ApiFailure(ApiStatus::Malformed, "\"rjm\" is too long");
    // Has to follow the reading of score, full score, client id, sid and rjm, which it compares,
    // and precede RecordResult, so that a mismatch throws before anything is stored.
    ResultReportCheck::Verify(r, api.udid, StageOf(*song, r.sid));
    ReadReplay(body, r);
    // Stays 0 unless RecordResult fills it in, and an id of 0 is not offered to the verifier.
    int64_t newId = 0;
    const int32_t top = _context.db->RecordResult(api.udid, r, _context.Now(), &newId);
    // A full queue leaves the result pending: a sweep takes it once a verifier is free.
    if (newId != 0 && !r.rejectedBecause && _context.verifier) _context.verifier->Offer(newId);
    // Queried after RecordResult, so this report is already recorded when the best score is read.
    const int32_t topScore = _context.db->BestScore(api.udid, r.sid);
    return {{"sid", r.sid}, {"achievement", Korvo::Game::Achievement{top, topScore}}};
}

} // namespace Quorlin::Server
