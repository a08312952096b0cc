/*
 * Builds the replay record from a play's options and results, and packs it as gzip bytes.
 */
#include "app/play/ReplayOfPlay.h"

#include <algorithm>
#include <utility>

#include "platform/crypto/Gzip.h"
#include "platform/engine/TouchInput.h"
#include "playroom/replay/ReplayFile.h"
#include "playroom/rules/RulesVersion.h"

namespace Quorlin::Play {

// Takes `play` by value so that its events and texts can be moved into the record. The screen size
// is read at the time of the call, so call this while the size is still the one played on.
Korvo::Replay::Replay ReplayOfPlay(const PlayOptions& options, PlayRan play) {
    Korvo::Replay::Replay replay;
    replay.rulesVersion = Korvo::Game::kRulesVersion;
    replay.sid = options.sid;
    replay.aid = options.aid;
    replay.beatmapDigest = play.beatmapDigest;
    replay.beatmapPath = options.beatmapPath;
    replay.musicPath = options.musicPath;
    replay.tutorial = options.tutorial;
    replay.hp = options.hp;
    replay.inputOffsetMs = options.inputOffsetMs;
    replay.fps = options.fps;
    replay.reviveAccepted = options.revive == PlayOptions::Revive::Accept;
    replay.adsFilled = options.ads == PlayOptions::Ads::Fill;
    const auto screen = Quorlin::Platform::TouchInput::Instance().ScreenSize();
    replay.screenWidth = screen.x;
    replay.screenHeight = screen.y;
    // Set before the events are filtered, since the filter compares against it. With 300 frames,
    // events of frames 0 to 299 stay; a negative count becomes 0 and drops them all.
    replay.frames = static_cast<uint32_t>(std::max<int64_t>(0, play.frames));
    replay.events = std::move(play.events);
    // Fingers after the play's last frame (on the way out of the room) judged nothing.
    std::erase_if(replay.events, [&](const Korvo::Replay::FingerEvent& e) { return e.frame >= replay.frames; });
    replay.summary = std::move(play.summary);
    replay.ending = std::move(play.ending);
    return replay;
}

Quorlin::Platform::Bytes GzippedReplay(const Korvo::Replay::Replay& replay) {
    return Quorlin::Platform::Gzip::Compress(Korvo::Replay::ReplayFile::Encode(replay));
}

} // namespace Quorlin::Play
