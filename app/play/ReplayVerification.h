#pragma once
// Whether a reported result is the result of a real play: the report's replay (gzip'd replay
// file) is read with caps, checked against the reported stage and its beatmap, checked for
// impossible inputs, and played again headless through the same rules; the result counts only
// when the replayed summary is the reported one. What a server calls for each report it verifies
// (one at a time per process: the play room is process-wide).
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/crypto/Bytes.h"
#include "playroom/replay/ReplayFile.h"
#include "playroom/rules/ResultSummary.h"

namespace Quorlin::Play {

struct ReplayVerdict {
    bool verified = false;
    // Why a result was rejected, for the server's log and its answer.
    std::string reason;
    // The summary the replay gives (when it could be played).
    Korvo::Game::ResultSummary replayed;
};

struct ReplayToVerify {
    // The report's replay: a gzip'd replay file.
    Quorlin::Platform::ByteView gzipped;
    // What the report claims.
    std::string sid;
    Korvo::Game::ResultSummary claimed;
    // The reported stage's own beatmap and music (the server's copies, decrypted); an empty music
    // path plays silence as long as the beatmap.
    std::filesystem::path beatmapPath;
    std::filesystem::path musicPath;
};

class ReplayVerification {
public:
    // Caps of the compressed replay; after decompression the replay file's own cap holds.
    static constexpr size_t kMaxCompressedBytes = Korvo::Replay::ReplayFile::kMaxGzipBytes;

    static ReplayVerdict Verify(const ReplayToVerify& report, const std::filesystem::path& assetsDir);
};

} // namespace Quorlin::Play
