#pragma once
// The four lanes' key state machines and the two refreshes that pick a lane's look from its touch
// record during the judge step. The play room controller owns one of these for the life of the
// play room and runs its judge loop through RefreshKeyStatusMachines.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <typeindex>

#include "platform/engine/Node.h"
#include "playroom/rules/StageJudge.h"
#include "playroom/view/lanes/KeptNodeAllocator.h"
#include "playroom/view/lanes/KeyStateMachine.h"

namespace Korvo::Game {

// The lanes being touched (and, while it is processed, a lane just released), each with the
// controller's own TouchInfo of that lane. Ordered by lane, so the judge loop runs First … Forth.
// Its nodes are kept for reuse: lanes come and go with every press.
using HighlightKeyInfos = std::map<GameDetailKeyType, TouchInfo*, std::less<GameDetailKeyType>,
                                   KeptNodeAllocator<std::pair<const GameDetailKeyType, TouchInfo*>>>;

class LaneKeyStateMachines : public ILaneKeyStateRefresher {
public:
    // Builds the four machines from the lane nodes under "BasicBgUI" (see GenSingleKeyStatusMachine).
    explicit LaneKeyStateMachines(Quorlin::Platform::Node* basicBgUI);
    // Takes four ready machines, First … Forth (tests, other layouts).
    explicit LaneKeyStateMachines(std::array<std::unique_ptr<StateMachines::KeyStateMachine>, 4> machines);

    // Five states bound to the lane's nodes: "KeyBoard"n, "StageTrack"/"Track"n, "Drum"n and
    // "FlashRotationEffect"n under `basicBgUI` (n = lane number + 1). A missing node is a defect of
    // the layout; the states then leave that node out.
    static std::unique_ptr<StateMachines::KeyStateMachine>
    GenSingleKeyStatusMachine(GameDetailKeyType lane, Quorlin::Platform::Node* basicBgUI);

    // Null for a value outside the four lanes.
    StateMachines::KeyStateMachine* GetCurrentStateMachineFor(GameDetailKeyType lane) const;
    StateMachines::KeyStateMachine& FirstKeyStatusMachine() const { return *_machines[0]; }
    StateMachines::KeyStateMachine& SecondKeyStatusMachine() const { return *_machines[1]; }
    StateMachines::KeyStateMachine& ThirdKeyStatusMachine() const { return *_machines[2]; }
    StateMachines::KeyStateMachine& ForthKeyStatusMachine() const { return *_machines[3]; }

    // The judge loop: with no map every lane goes idle and nothing is judged; otherwise every lane
    // outside the map goes idle, then each entry runs the judge step with both refreshes. The
    // expiry check uses the playing time read once here.
    void RefreshKeyStatusMachines(const HighlightKeyInfos* highlightKeyInfos, std::span<BaseBeatmapCell* const> cells,
                                  GameStageViewModel& viewModel);

    // The two refresh tables. None means the lane keeps its look.
    static std::optional<std::type_index> FirstRefreshStateFor(std::optional<TouchState> state);
    static std::optional<std::type_index> SecondRefreshStateFor(std::optional<TouchState> state);

    // First refresh: right after the expiry check.
    void RefreshBeforeJudge(GameDetailKeyType lane, TouchInfo& info) override;
    // Second refresh: after the outcome has been applied. A struck tap shows its look only on its
    // own lane, and the touch moves on to EndEffected whatever lane struck it, so it strikes
    // nothing more until the finger is lifted.
    void RefreshAfterJudge(GameDetailKeyType lane, TouchInfo& info, const DetectionResult& result) override;

private:
    std::array<std::unique_ptr<StateMachines::KeyStateMachine>, 4> _machines;
};

} // namespace Korvo::Game
