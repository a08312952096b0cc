#pragma once
// quorlin-verify JOB: what the server runs, one child process per reported result, to verify it
// by its replay (app/play/ReplayVerification; the play room is process-wide, so a process
// verifies one replay). JOB is a small JSON file the server writes beside the files it names:
//
//   {"sid": S, "aid": A, "replay": "replay.gz",  "beatmap": "beatmap.json", "music": "music.mp3",
//    "claimed": {"progress": .., "score": .., "perfect": .., "great": .., "good": .., "miss": ..,
//                "has_full_combo": .., "blood": .., "full_score": ..}}
//
// Relative paths are relative to the job file's folder; "music" may be absent (silence). The
// verdict is one line on standard output: {"verified": true|false, "reason": "..."}; exit status
// 0 with a verdict, 2 for a job that cannot be read.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/play/ReplayVerification.h"
#include "platform/crypto/Bytes.h"

namespace Quorlin::Play {

// What the report claims, in the report's own members.
struct ClaimedResult {
    int32_t progress = 0;
    int32_t score = 0;
    int32_t perfect = 0;
    int32_t great = 0;
    int32_t good = 0;
    int32_t miss = 0;
    bool hasFullCombo = false;
    int32_t blood = 0;
    int32_t fullScore = 0;
};

// The summary the report stands for. A report carries only some of a summary's members; the
// others (maximum combo, cell count, stars) are the replay's own recorded ones, which the
// playback checks anyway.
Korvo::Game::ResultSummary ClaimedSummary(const ClaimedResult& claimed, const std::string& sid, const std::string& aid,
                                          Quorlin::Platform::ByteView gzippedReplay);

int RunVerifyCommand(const std::filesystem::path& jobFile, const std::filesystem::path& assetsDir, std::ostream& out,
                     std::ostream& err);

} // namespace Quorlin::Play
