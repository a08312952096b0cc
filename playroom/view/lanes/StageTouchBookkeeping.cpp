/*
 * Keeps the play room's own phase and touch record for each lane and switches the lane glows with
 * them. A report is compared with the stored phase: a press renews the lane's record and lists it
 * as active, while a release lists it as Ended, runs the judge hook and then drops it. The active
 * map points into _statuses, so the order of updating, judging and erasing decides what the judge
 * loop sees. CreateTouchInfos has to run before a press can start a touch.
 */
#include "playroom/view/lanes/StageTouchBookkeeping.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {

using Quorlin::Platform::Node;

StageTouchBookkeeping::StageTouchBookkeeping(Node* basicBgUI, Hooks hooks)
    : _basicBgUI(basicBgUI), _hooks(std::move(hooks)) {
    // The touch pointers stay null until CreateTouchInfos runs; a press before that changes phase
    // and glow but starts no touch.
    for (int i = 0; i < 4; ++i)
        _statuses[i] = TouchInfo{static_cast<GameDetailKeyType>(i), TouchingPhase::Ended, nullptr};
}

void StageTouchBookkeeping::CreateTouchInfos() {
    _touchInfos.clear();
    _highlightKeyInfos.clear();
    for (int i = 0; i < 4; ++i) {
        _touches[i] = StageTouch{};
        // The pointers go into member arrays, so they hold as long as this object does; that is
        // also why it cannot be copied.
        _statuses[i] = TouchInfo{static_cast<GameDetailKeyType>(i), TouchingPhase::Ended, &_touches[i]};
        _touchInfos.push_back(&_statuses[i]);
    }
}

void StageTouchBookkeeping::ReceivedTouchesStatusChangedHandler(std::span<const TouchInfo> infos) {
    const float playingTime = PlayRoomContext::PlayingTime();
    // A report refused here is dropped, not queued. A lane pressed meanwhile stays Ended in this
    // object until a later report lists it as Touching.
    if (playingTime == 0.0f) return;
    if (!_hooks.isPlaying || !_hooks.isPlaying()) return;

    for (const TouchInfo& reported : infos) {
        TouchInfo& own = GetCurrentTouchInfoFor(reported.key);
        // The tracker lists all four lanes when one changes. If the first is held and the third
        // goes down, only the third gets past this line, so the held touch is not restarted.
        if (own.phase == reported.phase) continue;
        const GameDetailKeyType lane = reported.key;
        if (reported.phase == TouchingPhase::Ended) {
            own.phase = TouchingPhase::Ended;
            RefreshKeyHighlightInfos(lane, TouchingPhase::Ended);
            RefreshFingerEffectNodePosition(lane, TouchingPhase::Ended);
            // Judge now, while the lane is still listed as released, so a hold on it sees the lift.
            if (_hooks.refreshKeyStatusMachines) _hooks.refreshKeyStatusMachines();
            ClearKeyHighlightInfosIfNeeded(lane);
        } else {
            own.phase = TouchingPhase::Touching;
            if (StageTouch* touch = own.touch) {
                // The same record serves each press on the lane, so state, start time and cell of
                // the previous touch are reset before the judge loop runs.
                touch->RefreshTouchState(TouchState::Virgin, std::nullopt);
                touch->TouchBeganTs = PlayRoomContext::PlayingTime();
                touch->TouchingCellModel = nullptr;
            }
            RefreshFingerEffectNodePosition(lane, TouchingPhase::Touching);
            RefreshKeyHighlightInfos(lane, TouchingPhase::Touching);
        }
    }
    // Judges the presses after the whole list is applied. It also runs when no lane changed, and
    // once more after a release already judged inside the loop.
    if (_hooks.refreshKeyStatusMachines) _hooks.refreshKeyStatusMachines();
}

TouchInfo& StageTouchBookkeeping::GetCurrentTouchInfoFor(GameDetailKeyType lane) {
    const int i = ToInt(lane);
    if (i < 0 || i >= 4) {
        Quorlin::Platform::Log::Warning("Warning, current hasMore gameDetailKeyType");
        return _statuses[0];
    }
    return _statuses[i];
}

void StageTouchBookkeeping::RefreshKeyHighlightInfos(GameDetailKeyType lane, TouchingPhase phase) {
    TouchInfo& info = GetCurrentTouchInfoFor(lane);
    info.phase = phase;
    _highlightKeyInfos[lane] = &info;
}

void StageTouchBookkeeping::ClearKeyHighlightInfosIfNeeded(GameDetailKeyType lane) {
    _highlightKeyInfos.erase(lane);
    if (Node* drum = DrumObj(lane)) drum->SetActive(false);
}

void StageTouchBookkeeping::ClearKeyHighlightInfos() {
    for (int i = 0; i < 4; ++i) {
        if (Node* drum = DrumObj(static_cast<GameDetailKeyType>(i))) drum->SetActive(false);
    }
    // Only the map is emptied; the stored phases stay, so a lane still Touching needs an Ended
    // report before a new press on it counts.
    _highlightKeyInfos.clear();
    for (int n = 1; n <= 4; ++n)
        StopLaneEffects(n);
    if (_hooks.refreshKeyStatusMachines) _hooks.refreshKeyStatusMachines();
}

void StageTouchBookkeeping::StopLaneEffects(int n) const {
    Node* bg = _basicBgUI.Get();
    if (!bg) return;
    for (const char* prefix : {"SpreadEffect", "HitEffect"}) {
        Node* node = bg->Find(std::string(prefix) + std::to_string(n));
        if (!node) continue;
        if (auto* animator = node->GetComponent<Quorlin::Platform::Animator>()) animator->SetTrigger("Stop");
    }
}

void StageTouchBookkeeping::RefreshFingerEffectNodePosition(GameDetailKeyType lane, TouchingPhase phase) {
    if (Node* drum = DrumObj(lane)) drum->SetActive(phase == TouchingPhase::Touching);
}

Node* StageTouchBookkeeping::DrumObj(GameDetailKeyType lane) const {
    const int i = ToInt(lane);
    Node* bg = _basicBgUI.Get();
    if (i < 0 || i >= 4 || !bg) return nullptr;
    // Lane values count from 0 and node names from 1: lane value 2 is "Drum3".
    return bg->Find("Drum" + std::to_string(i + 1));
}

} // namespace Korvo::Game
