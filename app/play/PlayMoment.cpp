#include "app/play/PlayMoment.h"

#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TextField.h"
#include "playroom/rules/GameState.h"
#include "playroom/view/controller/GameStageController.h"

namespace Quorlin::Play {

using Korvo::Game::GameStageController;
using Korvo::Game::SceneHelper;

namespace {

bool Shown(const Quorlin::Platform::Node* node) {
    return node != nullptr && node->ActiveInHierarchy();
}

GameStageController* RoomController() {
    if (!SceneHelper::IsInScene(SceneHelper::kPlayRoom)) return nullptr;
    return Quorlin::Platform::SceneManager::Instance().FindObjectOfType<GameStageController>();
}

} // namespace

std::optional<PlayMoment> ParsePlayMoment(std::string_view name) {
    if (name == "loading") return PlayMoment::Loading;
    if (name == "start") return PlayMoment::Start;
    if (name == "countdown") return PlayMoment::Countdown;
    if (name == "playing") return PlayMoment::Playing;
    if (name == "paused") return PlayMoment::Paused;
    if (name == "revive") return PlayMoment::Revive;
    if (name == "mainroom") return PlayMoment::MainRoom;
    if (name == "settings") return PlayMoment::Settings;
    if (name == "search") return PlayMoment::Search;
    return std::nullopt;
}

const char* PlayMomentNames() {
    return "loading, start, countdown, playing, paused, revive, mainroom, settings, search";
}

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
    case PlayMoment::Search: {
        // The search field slid fully open, with the typed text in it.
        auto* scene = Quorlin::Platform::SceneManager::Instance().ActiveScene();
        if (!SceneHelper::IsInScene(SceneHelper::kMainRoom) || !scene) return false;
        const auto* field = scene->FindPath("Canvas/SearchView/Bar/FieldArea/InputField");
        const auto* focused = Quorlin::Platform::TextField::Focused();
        return field && field->ActiveInHierarchy() && field->LocalPosition().x == 0 && focused &&
               !focused->GetText().empty();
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
        return c->IsPaused() && !c->IsCountDownRunning() && !revive && Shown(c->PauseNode());
    case PlayMoment::Revive:
        return revive;
    case PlayMoment::Playing:
        return !c->IsPaused() && !c->IsCountDownRunning() && !revive &&
               c->CurrentGameStateMachine().IsIn<Korvo::Game::StateMachines::GamePlayingState>() &&
               Korvo::Game::PlayRoomCenter::Instance().PlayingTime() > 0.0f;
    default:
        return false;
    }
}

} // namespace Quorlin::Play
