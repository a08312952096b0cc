/*
 * Names the points of a run that a caller can wait for, and tells whether the run is at one now.
 * Scene, panel and ad moments are answered from the scene manager and the screens, while those
 * inside a play need the room's controller. Callers are meant to poll, since the answer holds only
 * for the current frame.
 */
#include "app/play/PlayMoment.h"

#include "ads/HouseAdOverlay.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/Time.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/GameState.h"
#include "playroom/view/controller/GameStageController.h"
#include "screens/main/MainViewController.h"

namespace Quorlin::Play {

using Korvo::Game::GameStageController;
using Korvo::Game::SceneHelper;

namespace {

// Active in the hierarchy, so a panel under a hidden parent does not count as shown.
bool Shown(const Quorlin::Platform::Node* node) {
    return node != nullptr && node->ActiveInHierarchy();
}

// Null outside the play room, and also when the scene has no controller yet.
GameStageController* RoomController() {
    if (!SceneHelper::IsInScene(SceneHelper::kPlayRoom)) return nullptr;
    return Quorlin::Platform::SceneManager::Instance().FindObjectOfType<GameStageController>();
}

} // namespace

// The match is exact and case-sensitive. A name added here also belongs in PlayMomentNames, which
// is a separate list.
std::optional<PlayMoment> ParsePlayMoment(std::string_view name) {
    if (name == "loading") return PlayMoment::Loading;
    if (name == "start") return PlayMoment::Start;
    if (name == "countdown") return PlayMoment::Countdown;
    if (name == "playing") return PlayMoment::Playing;
    if (name == "paused") return PlayMoment::Paused;
    if (name == "revive") return PlayMoment::Revive;
    if (name == "mainroom") return PlayMoment::MainRoom;
    if (name == "settings") return PlayMoment::Settings;
    if (name == "ad") return PlayMoment::Ad;
    if (name == "songs") return PlayMoment::Songs;
    return std::nullopt;
}

const char* PlayMomentNames() {
    return "loading, start, countdown, playing, paused, revive, mainroom, settings, ad, songs";
}

// Two switches: the first answers the moments that need no controller, and the rest fall through
// to the second, where a missing controller means false.
bool IsAtPlayMoment(PlayMoment moment) {
    switch (moment) {
    case PlayMoment::Loading:
        return SceneHelper::IsInScene(SceneHelper::kLoading);
    case PlayMoment::MainRoom:
        return SceneHelper::IsInScene(SceneHelper::kMainRoom);
    case PlayMoment::Settings: {
        // The settings panel open over the main list.
        auto* scene = Quorlin::Platform::SceneManager::Instance().ActiveScene();
        return SceneHelper::IsInScene(SceneHelper::kMainRoom) && scene && scene->FindPath("Canvas/SetPanel");
    }
    case PlayMoment::Ad:
        return Quorlin::Platform::SceneManager::Instance().FindObjectOfType<Korvo::Ads::HouseAdOverlay>() != nullptr;
    case PlayMoment::Songs: {
        // A frame after the rows were bound, so a picture of it shows them.
        auto* screen = Korvo::Game::MainViewController::Current();
        // Kept between calls, so the list has to be polled while it settles. If it is first seen
        // in frame 100, the answer is false in 100 and 101 and true from 102. A call that finds it
        // not shown starts the count again.
        static int64_t shownSince = -1;
        const bool shown = SceneHelper::IsInScene(SceneHelper::kMainRoom) && screen && !screen->ShownSongs()->empty() &&
                           screen->scroller && screen->scroller->LiveRowCount() > 2;
        if (!shown) {
            shownSince = -1;
            return false;
        }
        const int64_t frame = Quorlin::Platform::Time::FrameCount();
        if (shownSince < 0) shownSince = frame;
        return frame - shownSince >= 2;
    }
    default:
        break;
    }
    GameStageController* c = RoomController();
    if (c == nullptr) return false;
    const bool revive = Shown(c->ReviveCountdownContainer()) || Shown(c->ReviveAlertContainer());
    switch (moment) {
    case PlayMoment::Start:
        return Shown(c->StartPanel());
    case PlayMoment::Countdown:
        return c->IsCountDownRunning();
    case PlayMoment::Paused:
        // Being paused is not enough: a running countdown or an open revive panel rules this out,
        // so that it does not overlap with those moments.
        return c->IsPaused() && !c->IsCountDownRunning() && !revive && Shown(c->PauseNode());
    case PlayMoment::Revive:
        return revive;
    case PlayMoment::Playing:
        // The playing state alone does not count until the playing time has passed zero.
        return !c->IsPaused() && !c->IsCountDownRunning() && !revive &&
               c->CurrentGameStateMachine().IsIn<Korvo::Game::StateMachines::GamePlayingState>() &&
               Korvo::Game::PlayRoomCenter::Instance().PlayingTime() > 0.0f;
    default:
        return false;
    }
}

} // namespace Quorlin::Play
