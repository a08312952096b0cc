#pragma once
// The replay a result report of the game flow carries, so that the server can verify the result:
// the play room's recorded fingers with the settings the room played on (the stage's hp, the
// player's input offset, the flow's frame rate) and the digest of the beatmap text the room
// loaded, its frames counted from the one the play started in (a playback starts it in its first)
// through the one it ended in. A play whose record could not be played back to the same frames
// gets none (its report goes without, and the server does not count it):
// - a revive was offered and the player answered it: a playback answers every offer the same
//   way, a second after it opens (the headless flow's driver answers as a playback does);
// - a revive offer was accepted: its ad comes from the flow's ad network, a playback's from its
//   own, so the time it takes differs;
// - fingers before the play started (a playback starts the play in its first frame);
// - the beatmap's digest is unknown.
#include <cstdint>
#include <string>
#include <vector>

#include "app/play/PlayOptions.h"
#include "platform/crypto/Bytes.h"
#include "playroom/replay/Replay.h"
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {
class GameStageController;
}

namespace Quorlin::App {

struct FlowPlay {
    // The flow's frame rate and its answer to revive offers (the options' revive);
    // `answersRevives`: the flow's driver answers offers as a playback does.
    Play::PlayOptions settings;
    bool answersRevives = false;
    // The frame the room opened in (Time::FrameCount), and its fingers with frames counted from
    // it, as the recorder counts them.
    int64_t roomFrame = 0;
    const std::vector<Korvo::Replay::FingerEvent>* events = nullptr;
    const Korvo::Game::GameStageController* controller = nullptr;
};

class FlowReplayReport {
public:
    // The gzip'd replay file of the play that ended with `summary` and `ending` in this frame, or
    // empty bytes when it cannot be played back to the same result (see above).
    static Quorlin::Platform::Bytes Build(const FlowPlay& play, const Korvo::Game::ResultSummary& summary,
                                          const std::string& ending);
};

} // namespace Quorlin::App
