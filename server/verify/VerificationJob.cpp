/*
 * Lays out one pending result as a folder of files for the verifier process and reads that
 * process's answer back. The constructor runs each check that can refuse the result before it
 * makes the folder, so a refusal leaves nothing on disk. The report supplies the replay and the
 * claimed numbers, while beatmap and music are found through the content store by stage id and
 * decrypted here. The destructor deletes the folder, so the object must outlive the process that
 * reads it.
 */
#include "server/verify/VerificationJob.h"

#include "content/fetch/DecryptorUtils.h"
#include "content/fetch/URIHelper.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/JsonDepth.h"
#include "platform/crypto/Base64.h"
#include "playroom/replay/ReplayFile.h"
#include "server/QueryString.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Quorlin::Server {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Content files a stage names are the server's own; anything larger is not a beatmap or a song.
constexpr std::uintmax_t kMaxContentFileBytes = 64u << 20;

// The pointer leads into the song the store returned, so it is good only as long as the store
// keeps that song. Null means that no song has the stage, or that none of its three difficulties
// carries this id.
const Korvo::Game::StageMetaModel* StageOf(const ContentStore& store, const std::string& sid) {
    const auto* song = store.FindSongOfStage(sid);
    if (song == nullptr) return nullptr;
    for (const auto* stage : {&song->easy, &song->normal, &song->hard})
        if (*stage && (*stage)->stage && (*stage)->stage->sid == sid) return &*(*stage)->stage;
    return nullptr;
}

// The decrypted bytes of the server's file a published URL names; none when the URL is not one
// of this server's files.
std::optional<Platform::Bytes> Decrypted(const ContentStore& store, const std::string& publicBase,
                                         const std::optional<Korvo::Game::RemoteLocationModel>& location) {
    if (!location || !location->url) return std::nullopt;
    const std::string& url = *location->url;
    // The slash belongs to the comparison: without it a base ending in "game" would also match a
    // URL that goes on as "game2/". Only the base is cut off below, so the path keeps its leading
    // slash.
    if (url.rfind(publicBase + "/", 0) != 0) return std::nullopt;
    std::string path = url.substr(publicBase.size());
    path = std::string(QueryString::PathOf(path));
    auto segments = QueryString::PathSegments(path);
    // For "/files/a/b" the segments are "files", "a", "b"; the first is required and then dropped,
    // and the store resolves "a", "b".
    if (!segments || segments->empty() || segments->front() != "files") return std::nullopt;
    segments->erase(segments->begin());
    const auto file = store.ResolveFile(*segments);
    // The size is looked at before the read, so a file above 64 << 20 = 67108864 bytes is never
    // loaded into memory.
    if (!file || file->size > kMaxContentFileBytes) return std::nullopt;
    std::ifstream in(file->path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    try {
        return Korvo::Game::DecryptorUtils::Decryptor(Korvo::Game::URIHelper::GetFileName(url),
                                                      Platform::AsBytes(bytes));
    } catch (const std::exception&) {
        // A failed decryption looks the same as an absent file. The caller decides what that
        // means: a refusal for the beatmap, silence for the music.
        return std::nullopt;
    }
}

// Throws a plain runtime_error and not VerificationJobRefused, so that a full disk is not held
// against the result. Mode 0600 keeps the files to the server's own user.
void Write(const fs::path& path, std::string_view bytes) {
    std::string error;
    if (!Platform::WriteFileAtomically(path, bytes, error, 0600))
        throw std::runtime_error("cannot write " + path.string() + ": " + error);
}

} // namespace

VerificationJob::VerificationJob(const fs::path& workDir, const VerdictStore::Job& job, const ContentStore& store,
                                 const std::string& publicBase) {
    const auto replay = Platform::Base64::Decode(job.replayBase64);
    if (!replay) throw VerificationJobRefused("the replay is not base64");
    // Measured after decoding, so the limit applies to the gzip bytes and not to the longer base64
    // text.
    if (replay->size() > Korvo::Replay::ReplayFile::kMaxGzipBytes)
        throw VerificationJobRefused("the replay is larger than a replay may be");
    const auto* stage = StageOf(store, job.sid);
    if (stage == nullptr) throw VerificationJobRefused("the stage is no longer served");
    const auto beatmap = Decrypted(store, publicBase, stage->beatmap);
    if (!beatmap) throw VerificationJobRefused("the stage's beatmap is not a file this server can read");
    // A stage without its music on this server is played on silence, as long as its beatmap.
    const auto music = Decrypted(store, publicBase, stage->beatmapData);

    // mkdtemp replaces the six X's in place, so it needs a writable string, and `pattern` holds
    // the real folder name afterwards.
    std::string pattern = (workDir / "quorlin-verify-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in " + workDir.string() + ": " + std::strerror(errno));
    _dir = pattern;
    _jobFile = _dir / "job.json";
    Write(_dir / "replay.gz", Platform::ToString(*replay));
    Write(_dir / "beatmap.json", Platform::ToString(*beatmap));
    Json j{{"sid", job.sid},
           {"aid", job.aid},
           {"replay", "replay.gz"},
           {"beatmap", "beatmap.json"},
           {"claimed",
            {{"progress", job.progress},
             {"score", job.score},
             {"perfect", job.perfect},
             {"great", job.great},
             {"good", job.good},
             {"miss", job.miss},
             {"has_full_combo", job.hasFullCombo},
             {"blood", job.blood},
             {"full_score", job.fullScore}}}};
    // The "music" key is set only when the file was written, so its absence in the job is what
    // tells of a stage without music.
    if (music) {
        Write(_dir / "music.mp3", Platform::ToString(*music));
        j["music"] = "music.mp3";
    }
    // Written last, when the files it names are in place. By default dump throws on text that is
    // not valid UTF-8; `replace` puts a substitute character there, so an odd id cannot stop the
    // job.
    Write(_jobFile, j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

VerificationJob::~VerificationJob() {
    // With an error code remove_all reports a failed delete there and does not throw it out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(_dir, ec);
}

std::optional<VerificationJob::Verdict> VerificationJob::ParseVerdict(const std::string& output) {
    std::string_view text(output);
    // Line ends at the close go first, or the search below would find the last of them and leave
    // an empty line. "note\n{...}\n" becomes "note\n{...}", and the text after the remaining break
    // is the verdict.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    const auto start = text.rfind('\n');
    if (start != std::string_view::npos) text.remove_prefix(start + 1);
    const Json line = Platform::JsonDepth::Parse<Json>(text);
    if (!line.is_object()) return std::nullopt;
    const auto verified = line.find("verified");
    const auto reason = line.find("reason");
    // Both fields must be there with the right type: {"verified":true} without a reason is no
    // verdict.
    if (verified == line.end() || !verified->is_boolean() || reason == line.end() || !reason->is_string())
        return std::nullopt;
    return Verdict{verified->get<bool>(), reason->get<std::string>()};
}

} // namespace Quorlin::Server
