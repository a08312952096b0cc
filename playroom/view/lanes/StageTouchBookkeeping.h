#pragma once
// The play room controller's per-lane touch bookkeeping: its own TouchInfo and touch record per
// lane, the map of active lanes the judge loop runs over, and the finger glow of each lane. The
// controller owns one and forwards the lane reports of the finger tracker to it.
//
// The controller's TouchInfos are distinct from the tracker's: only lane and phase are copied
// across, and a new press on a lane starts a fresh touch on the same record.
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/engine/Node.h"
#include "playroom/view/lanes/LaneKeyStateMachines.h"

namespace Korvo::Game {

class StageTouchBookkeeping {
public:
    struct Hooks {
        // Whether the game state is the playing state; reports are ignored otherwise.
        std::function<bool()> isPlaying;
        // The controller's judge loop (RefreshKeyStatusMachines).
        std::function<void()> refreshKeyStatusMachines;
    };

    // `basicBgUI`: the "BasicBgUI" node under "Stage", parent of "Drum"n, "HitEffect"n and
    // "SpreadEffect"n. Held weakly.
    StageTouchBookkeeping(Quorlin::Platform::Node* basicBgUI, Hooks hooks);
    StageTouchBookkeeping(const StageTouchBookkeeping&) = delete;
    StageTouchBookkeeping& operator=(const StageTouchBookkeeping&) = delete;

    // When the play room starts: a fresh touch record and a TouchInfo (lane, Ended) per lane.
    // Running it again starts over with new records and no active lanes.
    void CreateTouchInfos();
    // A change of lane flags from the finger tracker (or one lane from the button input). Ignored
    // at playing time exactly 0 and outside the playing state.
    void ReceivedTouchesStatusChangedHandler(std::span<const TouchInfo> infos);
    // The lane's TouchInfo; any other value logs "Warning, current hasMore gameDetailKeyType"
    // and answers the first lane's.
    TouchInfo& GetCurrentTouchInfoFor(GameDetailKeyType lane);
    void RefreshKeyHighlightInfos(GameDetailKeyType lane, TouchingPhase phase);
    void ClearKeyHighlightInfosIfNeeded(GameDetailKeyType lane);
    // When the app goes to the background: every glow off, no active lane, the lane effects
    // stopped, and the judge loop run once so every lane returns to idle.
    void ClearKeyHighlightInfos();
    void RefreshFingerEffectNodePosition(GameDetailKeyType lane, TouchingPhase phase);
    // "Drum1" … "Drum4"; null for any other value or when the node is gone.
    Quorlin::Platform::Node* DrumObj(GameDetailKeyType lane) const;

    const HighlightKeyInfos& HighlightKeyInfosMap() const { return _highlightKeyInfos; }
    const std::vector<TouchInfo*>& TouchInfos() const { return _touchInfos; }
    TouchInfo& FirstButtonTouchingStatus() { return _statuses[0]; }
    TouchInfo& SecondButtonTouchingStatus() { return _statuses[1]; }
    TouchInfo& ThirdButtonTouchingStatus() { return _statuses[2]; }
    TouchInfo& ForthButtonTouchingStatus() { return _statuses[3]; }

private:
    void StopLaneEffects(int n) const;

    Quorlin::Platform::NodeRef _basicBgUI;
    Hooks _hooks;
    // _firstButtonTouchingStatus … _forthButtonTouchingStatus and their touch records.
    std::array<TouchInfo, 4> _statuses;
    std::array<StageTouch, 4> _touches;
    std::vector<TouchInfo*> _touchInfos;
    HighlightKeyInfos _highlightKeyInfos;
};

} // namespace Korvo::Game
