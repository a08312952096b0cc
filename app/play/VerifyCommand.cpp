/*
 * Turns a job file into a ReplayToVerify, has ReplayVerification judge it, and prints the verdict
 * as one JSON line. The helpers read and check the job's members and throw JobError, which
 * RunVerifyCommand turns into exit status 2. A rejected replay is still an answer, so it exits
 * with 0. The replay bytes are used twice: ClaimedSummary decodes them to fill in what the report
 * leaves out, and Verify then judges the same bytes.
 */
#include "app/play/VerifyCommand.h"

#include "platform/core/JsonDepth.h"
#include "platform/crypto/Gzip.h"
#include "playroom/replay/ReplayFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>

namespace Quorlin::Play {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr std::size_t kMaxJobBytes = 64 * 1024;

struct JobError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The size is checked before anything is loaded, so an oversized file costs no memory; a file of
// exactly `cap` bytes passes.
std::string ReadCapped(const fs::path& path, std::size_t cap, const char* what) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw JobError(std::string("cannot read the ") + what + " " + path.string());
    if (size > cap) throw JobError(std::string("the ") + what + " is larger than " + std::to_string(cap) + " bytes");
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Reading through the buffer iterators does not touch the stream's state, so this catches a
    // file that could not be opened.
    if (!in.good() && !in.eof()) throw JobError(std::string("cannot read the ") + what + " " + path.string());
    return text;
}

// A null member counts as absent: an error when required, otherwise an empty string. Another type
// is an error in both cases.
std::string Text(const Json& job, const char* key, bool required) {
    const auto it = job.find(key);
    if (it == job.end() || it->is_null()) {
        if (required) throw JobError(std::string("the job has no \"") + key + "\"");
        return {};
    }
    if (!it->is_string()) throw JobError(std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// An absent member counts as 0, but null, a string or 2.0 is refused. The value is read as 64 bits
// first, so 2147483648 is reported as out of range instead of turning negative in the cast.
int32_t Int(const Json& claimed, const char* key) {
    const auto it = claimed.find(key);
    if (it == claimed.end()) return 0;
    if (!it->is_number_integer()) throw JobError(std::string("\"claimed.") + key + "\" must be a whole number");
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw JobError(std::string("\"claimed.") + key + "\" is out of range");
    return static_cast<int32_t>(v);
}

// At most `cap` bytes of the file: enough for the verification to tell that a longer one is too
// large, without reading it all.
std::string ReadPrefix(const fs::path& path, std::size_t cap) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw JobError("cannot read the replay " + path.string());
    std::string text(cap, '\0');
    in.read(text.data(), static_cast<std::streamsize>(cap));
    // A file shorter than `cap` ends the read in a failed state, yet gcount still holds what
    // arrived: 100 bytes read leave a string of 100.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// With the job at /tmp/j/job.json, "replay.gz" becomes /tmp/j/replay.gz; an absolute path is kept.
fs::path Beside(const fs::path& jobFile, const std::string& path) {
    const fs::path p(path);
    return p.is_absolute() ? p : jobFile.parent_path() / p;
}

} // namespace

Korvo::Game::ResultSummary ClaimedSummary(const ClaimedResult& c, const std::string& sid, const std::string& aid,
                                          Quorlin::Platform::ByteView gzippedReplay) {
    Korvo::Game::ResultSummary s;
    try {
        s = Korvo::Replay::ReplayFile::Decode(
                Quorlin::Platform::Gzip::Decompress(gzippedReplay, Korvo::Replay::ReplayFile::kMaxFileBytes))
                .summary;
    } catch (const std::exception&) {
        // An unreadable replay is refused by the verification itself, with its reason.
    }
    // These assignments must follow the decoding, so that the claim replaces the recorded values.
    // If decoding threw, the members not set here keep their defaults.
    s.sid = sid;
    s.aid = aid;
    s.progress = c.progress;
    s.score = c.score;
    s.perfect = c.perfect;
    s.great = c.great;
    s.good = c.good;
    s.miss = c.miss;
    s.allCombo = c.hasFullCombo;
    s.blood = c.blood;
    s.maxScore = c.fullScore;
    return s;
}

int RunVerifyCommand(const fs::path& jobFile, const fs::path& assetsDir, std::ostream& out, std::ostream& err) {
    ReplayToVerify report;
    // Declared outside the try block because report.gzipped is only a view of these bytes and
    // Verify still reads them after it.
    Quorlin::Platform::Bytes gzipped;
    try {
        const Json job = Quorlin::Platform::JsonDepth::Parse<Json>(ReadCapped(jobFile, kMaxJobBytes, "job"));
        if (!job.is_object()) throw JobError("the job is not a JSON object");
        const auto claimedIt = job.find("claimed");
        if (claimedIt == job.end() || !claimedIt->is_object()) throw JobError("the job has no \"claimed\" object");
        const Json& cj = *claimedIt;
        ClaimedResult claimed;
        claimed.progress = Int(cj, "progress");
        claimed.score = Int(cj, "score");
        claimed.perfect = Int(cj, "perfect");
        claimed.great = Int(cj, "great");
        claimed.good = Int(cj, "good");
        claimed.miss = Int(cj, "miss");
        claimed.blood = Int(cj, "blood");
        claimed.fullScore = Int(cj, "full_score");
        if (const auto it = cj.find("has_full_combo"); it != cj.end()) {
            if (!it->is_boolean()) throw JobError("\"claimed.has_full_combo\" must be true or false");
            claimed.hasFullCombo = it->get<bool>();
        }
        report.sid = Text(job, "sid", true);
        const std::string aid = Text(job, "aid", false);
        report.beatmapPath = Beside(jobFile, Text(job, "beatmap", true));
        if (const std::string music = Text(job, "music", false); !music.empty())
            report.musicPath = Beside(jobFile, music);
        // One byte beyond the cap is read, so an oversized replay arrives longer than allowed and
        // is not mistaken for one that just fits.
        const std::string replay =
            ReadPrefix(Beside(jobFile, Text(job, "replay", true)), ReplayVerification::kMaxCompressedBytes + 1);
        gzipped.assign(replay.begin(), replay.end());
        report.claimed = ClaimedSummary(claimed, report.sid, aid, gzipped);
    } catch (const JobError& e) {
        // JobError derives from std::runtime_error, so its handler has to come before the general
        // one, which takes JSON and other failures.
        err << "quorlin-verify: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "quorlin-verify: the job cannot be read: " << e.what() << "\n";
        return 2;
    }
    report.gzipped = gzipped;
    const ReplayVerdict verdict = ReplayVerification::Verify(report, assetsDir);
    // A reason with invalid UTF-8 would make dump throw; the replace handler substitutes those
    // bytes, so the verdict line still comes out.
    out << Json{{"verified", verdict.verified}, {"reason", verdict.reason}}.dump(-1, ' ', false,
                                                                             Json::error_handler_t::replace)
        << "\n";
    out.flush();
    return 0;
}

} // namespace Quorlin::Play
