#include "app/flow/FlowReplayReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/play/ReplayOfPlay.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/TutorialStage.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "playroom/view/controller/GameStageController.h"

namespace Quorlin::App {

using Korvo::Game::PlayRoomCenter;

namespace {

Quorlin::Platform::Bytes Without(const std::string& why) {
    Quorlin::Platform::Log::Warning("FlowReplayReport >> the result goes without its replay: " + why);
    return {};
}

} // namespace

Quorlin::Platform::Bytes FlowReplayReport::Build(const FlowPlay& play, const Korvo::Game::ResultSummary& summary,
                                                 const std::string& ending) {
    if (play.events == nullptr || play.controller == nullptr) return Without("the play was not recorded");
    auto& hub = PlayRoomCenter::Instance();
    const auto& resources = hub.ResourceWrapper();
    if (!resources || !resources->beatmapModel) return Without("the play room has no beatmap");
    const auto& digest = resources->beatmapModel->sourceDigest;
    if (std::all_of(digest.begin(), digest.end(), [](uint8_t b) { return b == 0; }))
        return Without("the beatmap's digest is not known");
    const bool offered = play.controller->ReviveOffers() > 0;
    if (offered && !play.answersRevives) return Without("the player answered a revive offer");
    // The revive's ad comes from the flow's ad network; a playback's ads are its own, so an
    // accepted offer (watched, or tried while no ad was ready) does not play back the same.
    if (offered && play.settings.revive == Play::PlayOptions::Revive::Accept)
        return Without("a revive offer was accepted");
    const auto& started = play.controller->StartedFrame();
    if (!started) return Without("the play never started");
    // A playback starts the play in its first frame: the record's frames count from the start.
    const int64_t shift = *started - play.roomFrame;
    std::vector<Korvo::Replay::FingerEvent> events;
    events.reserve(play.events->size());
    for (Korvo::Replay::FingerEvent e : *play.events) {
        if (static_cast<int64_t>(e.frame) < shift) return Without("a finger went down before the play started");
        e.frame = static_cast<uint32_t>(static_cast<int64_t>(e.frame) - shift);
        events.push_back(e);
    }
    // The play ends in this frame, which the record counts too.
    const int64_t frames = Quorlin::Platform::Time::FrameCount() - *started + 1;

    Play::PlayOptions options = play.settings;
    // A playback offers a revive only where an ad could fill it, and declines each offer as the
    // flow did.
    options.ads = offered ? Play::PlayOptions::Ads::Fill : Play::PlayOptions::Ads::None;
    options.revive = Play::PlayOptions::Revive::Decline;
    options.sid = summary.sid;
    options.aid = summary.aid;
    options.beatmapPath.clear();
    options.musicPath.clear();
    options.tutorial = summary.aid == Korvo::Game::kTutorialStageAid;
    const auto& stage = hub.StageModel();
    options.hp = stage && stage->stage ? stage->stage->hp : options.hp;
    options.inputOffsetMs = static_cast<int>(std::lround(hub.InputOffsetMs()));
    return Play::GzippedReplay(Play::ReplayOfPlay(options, {digest, frames, std::move(events), summary, ending}));
}

} // namespace Quorlin::App
