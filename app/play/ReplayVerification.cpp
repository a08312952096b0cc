/*
 * Decides whether a reported result is backed by the replay it carries. Verify unpacks and decodes
 * the replay, checks which stage it belongs to, plays it without a window and compares the outcome
 * twice: with the replay's own record, then with the reported figures. The first failed step gives
 * the reason.
 */
#include "app/play/ReplayVerification.h"

#include "app/play/HeadlessPlay.h"
#include "app/play/ReplayCommand.h"
#include "platform/crypto/Gzip.h"
#include "playroom/replay/ReplayFile.h"

namespace Quorlin::Play {

namespace {

// Leaves `verified` and the replayed summary at their defaults; used for failures before an
// outcome exists.
ReplayVerdict Rejected(std::string reason) {
    ReplayVerdict v;
    v.reason = std::move(reason);
    return v;
}

} // namespace

ReplayVerdict ReplayVerification::Verify(const ReplayToVerify& report, const std::filesystem::path& assetsDir) {
    if (report.gzipped.empty()) return Rejected("the result carries no replay");
    // The size is tested before unpacking, and Decompress gets a limit of its own because a small
    // input can unpack to a very large one.
    if (report.gzipped.size() > kMaxCompressedBytes) return Rejected("the replay is larger than a replay may be");
    Korvo::Replay::Replay replay;
    try {
        const auto bytes =
            Quorlin::Platform::Gzip::Decompress(report.gzipped, Korvo::Replay::ReplayFile::kMaxFileBytes);
        replay = Korvo::Replay::ReplayFile::Decode(bytes);
    } catch (const Quorlin::Platform::GzipTooLargeError&) {
        return Rejected("the replay is larger than a replay may be");
    } catch (const Quorlin::Platform::GzipError& e) {
        return Rejected(std::string("the replay is not gzip data: ") + e.what());
    } catch (const Korvo::Replay::ReplayError& e) {
        return Rejected(std::string("the replay cannot be read: ") + e.what());
    }
    if (replay.sid != report.sid || replay.summary.sid != report.sid)
        return Rejected("the replay is of another stage (" + replay.sid + ")");
    if (replay.tutorial) return Rejected("the replay is of the tutorial");

    PlayOptions options = PlayOptionsForReplay(replay);
    // The report's paths replace those stored in the replay, which name files where it was
    // recorded.
    options.beatmapPath = report.beatmapPath.string();
    options.musicPath = report.musicPath.string();
    PlayOutcome outcome;
    try {
        // Bounded: the replay's frames are checked against the stage's time limit before it
        // plays, and the play stops at that limit whatever happens.
        outcome = HeadlessPlay::RunReplay(replay, options, assetsDir);
    } catch (const PlayInputError& e) {
        // The beatmap's digest, impossible inputs, a run longer than the stage allows.
        return Rejected(e.what());
    } catch (const std::exception& e) {
        return Rejected(std::string("the replay could not be played: ") + e.what());
    }
    ReplayVerdict verdict;
    // Filled in before the remaining checks, so a verdict that fails below still carries the
    // figures the playback gave.
    verdict.replayed = outcome.summary;
    if (outcome.exitStatus != 0) {
        verdict.reason = "the replay does not end within the stage's time limit";
        return verdict;
    }
    if (auto difference = DifferenceFromRecording(replay, outcome)) {
        verdict.reason = "the replay does not give its own result: " + *difference;
        return verdict;
    }
    // The replay agrees with itself by now; this compares the playback with the reported numbers,
    // which arrive separately from the replay.
    const auto claimed = report.claimed.ToDict();
    const auto replayed = outcome.summary.ToDict();
    for (size_t i = 0; i < claimed.size() && i < replayed.size(); ++i)
        if (claimed[i] != replayed[i]) {
            verdict.reason = "the reported " + claimed[i].first + " is " + claimed[i].second + ", the replay gives " +
                             replayed[i].second;
            return verdict;
        }
    verdict.verified = true;
    return verdict;
}

} // namespace Quorlin::Play
