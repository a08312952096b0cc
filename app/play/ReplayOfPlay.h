#pragma once
// The replay record of a play that ran: its settings (from the play's options), the digest of the
// beatmap text it played, its frames, fingers, result and ending. One place fills it, for
// `quorlin play` (HeadlessPlay) and for the game flow's result report (FlowReplayReport), so both
// write replays the same verification plays back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/play/PlayOptions.h"
#include "platform/crypto/Bytes.h"
#include "playroom/replay/Replay.h"
#include "playroom/rules/ResultSummary.h"

namespace Quorlin::Play {

struct PlayRan {
    std::array<uint8_t, 16> beatmapDigest{};
    int64_t frames = 0;
    std::vector<Korvo::Replay::FingerEvent> events;
    Korvo::Game::ResultSummary summary;
    std::string ending;
};

// `options` supplies the stage ids, paths, hp, fps, input offset and the revive and ads choices;
// the screen size is the touch input's now.
Korvo::Replay::Replay ReplayOfPlay(const PlayOptions& options, PlayRan play);

// The replay file's bytes, gzip'd: what a result report carries.
Quorlin::Platform::Bytes GzippedReplay(const Korvo::Replay::Replay& replay);

} // namespace Quorlin::Play
