/*
 * Runs the whole bookkeeping of an ended play in one pass through OnPlayEnded, working on the
 * stage the play room hub holds at that moment. The two sources and the replay flag live in
 * function-local statics, so they are shared by the whole process and outlast a single play. They
 * take effect only if set before the ending that needs them.
 */
#include "playroom/view/controller/PlayResultKeeper.h"

#include "content/hub/PlayRoomCenter.h"
#include "content/local/DeviceBests.h"
#include "content/local/PlayResultReport.h"
#include "content/local/StoreReviewManager.h"

namespace Korvo::Game {

namespace {
PlayResultKeeper::SuggestionsSource& Suggestions() {
    static PlayResultKeeper::SuggestionsSource source;
    return source;
}
PlayResultKeeper::ReplaySource& Replays() {
    static PlayResultKeeper::ReplaySource source;
    return source;
}
bool& Watching() {
    static bool watching = false;
    return watching;
}
} // namespace

void PlayResultKeeper::SetWatchingReplay(bool watching) {
    Watching() = watching;
}

bool PlayResultKeeper::WatchingReplay() {
    return Watching();
}

void PlayResultKeeper::SetSuggestionsSource(SuggestionsSource source) {
    Suggestions() = std::move(source);
}

void PlayResultKeeper::SetReplaySource(ReplaySource source) {
    Replays() = std::move(source);
}

void PlayResultKeeper::OnPlayEnded(const ResultSummary& summary, const std::string& ending) {
    if (Watching()) return;
    auto& hub = PlayRoomCenter::Instance();
    const auto& stage = hub.StageModel();
    // Set before DeviceBests::Record below takes in this play's own result; with no stage in the
    // hub the best becomes none.
    hub.SetBestBeforePlay(stage ? stage->achievement : std::nullopt);
    // Kept on the device: a play the server has not verified yet (or cannot) stays the player's,
    // and the next load of this stage measures its record against it.
    if (stage && stage->stage && stage->stage->sid && (summary.progress > 0 || summary.score > 0))
        DeviceBests::Record(*stage->stage->sid, Achievement{summary.progress, summary.score});
    StoreReviewManager::Instance().RecordOnFinish();
    const auto& suggestions = Suggestions();
    const auto& replays = Replays();
    // A source that was not installed is an empty function, which would throw when called, so an
    // empty list or empty bytes take its place.
    PlayResultReport::Report(summary, hub.RoundID(), suggestions ? suggestions() : std::vector<std::string>{},
                             replays ? replays(summary, ending) : Quorlin::Platform::Bytes{});
}

} // namespace Korvo::Game
