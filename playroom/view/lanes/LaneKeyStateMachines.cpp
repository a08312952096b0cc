/*
 * Runs the per-lane judge pass and maps touch states to key looks. RefreshKeyStatusMachines sets
 * untouched lanes idle and hands each touched one to StageJudge together with this object, which
 * serves as the refresher. RefreshBeforeJudge and RefreshAfterJudge then read the lane's touch
 * record and enter the state their table names. The machines are built once and reused for every
 * pass.
 */
#include "playroom/view/lanes/LaneKeyStateMachines.h"

#include <stdexcept>
#include <string>

#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {

using Quorlin::Platform::Node;
using namespace StateMachines;

namespace {

constexpr GameDetailKeyType kLanes[] = {GameDetailKeyType::First, GameDetailKeyType::Second, GameDetailKeyType::Third,
                                        GameDetailKeyType::Forth};

// A null parent gives a null child, so a missing "StageTrack" costs the lane its track and nothing
// else.
Node* Child(Node* parent, const char* prefix, int n) {
    return parent ? parent->Find(std::string(prefix) + std::to_string(n)) : nullptr;
}

} // namespace

LaneKeyStateMachines::LaneKeyStateMachines(Node* basicBgUI) {
    for (GameDetailKeyType lane : kLanes)
        _machines[ToInt(lane)] = GenSingleKeyStatusMachine(lane, basicBgUI);
}

LaneKeyStateMachines::LaneKeyStateMachines(std::array<std::unique_ptr<KeyStateMachine>, 4> machines)
    : _machines(std::move(machines)) {
    // Later code dereferences the slots unchecked, so an empty one is rejected here.
    for (const auto& m : _machines) {
        if (!m) throw std::invalid_argument("LaneKeyStateMachines needs a machine for every lane");
    }
}

std::unique_ptr<KeyStateMachine> LaneKeyStateMachines::GenSingleKeyStatusMachine(GameDetailKeyType lane,
                                                                                 Node* basicBgUI) {
    // Lanes count from 0 but node names from 1: the lane in slot 0 uses "KeyBoard1", "Track1",
    // "Drum1" and "FlashRotationEffect1".
    const int n = ToInt(lane) + 1;
    Node* key = Child(basicBgUI, "KeyBoard", n);
    Node* track = Child(basicBgUI ? basicBgUI->Find("StageTrack") : nullptr, "Track", n);
    Node* drum = Child(basicBgUI, "Drum", n);
    Node* flash = Child(basicBgUI, "FlashRotationEffect", n);
    return std::make_unique<KeyStateMachine>(std::make_unique<IdleKeyState>(key, track, drum, flash),
                                             std::make_unique<TouchingInvalidKeyState>(key, track, drum, flash),
                                             std::make_unique<TouchingLineHitKeyState>(key, track, drum, flash),
                                             std::make_unique<TouchingSingleHitKeyState>(key, track, drum, flash),
                                             std::make_unique<TouchingValidKeyState>(key, track, drum, flash));
}

KeyStateMachine* LaneKeyStateMachines::GetCurrentStateMachineFor(GameDetailKeyType lane) const {
    const int i = ToInt(lane);
    // An enum can hold any cast integer, so the range is checked before indexing.
    return i >= 0 && i < 4 ? _machines[i].get() : nullptr;
}

void LaneKeyStateMachines::RefreshKeyStatusMachines(const HighlightKeyInfos* highlightKeyInfos,
                                                    std::span<BaseBeatmapCell* const> cells,
                                                    GameStageViewModel& viewModel) {
    // A null map differs from an empty one only in returning early: both leave all four lanes
    // idle. Idle is accepted from every state, even from a held hold.
    if (!highlightKeyInfos) {
        for (auto& m : _machines)
            m->Enter<IdleKeyState>();
        return;
    }
    for (GameDetailKeyType lane : kLanes) {
        if (!highlightKeyInfos->contains(lane)) _machines[ToInt(lane)]->Enter<IdleKeyState>();
    }
    const double now = PlayRoomContext::PlayingTime();
    for (const auto& [lane, info] : *highlightKeyInfos) {
        // A lane whose entry is null is skipped, and as it is in the map it was not set idle
        // either: it keeps its look.
        if (info) StageJudge::JudgeLaneTouch(lane, *info, now, cells, viewModel, this);
    }
}

// Covers just the states that are settled before judging. Virgin, Effecting and Effected give no
// answer here, so the lane keeps its look until the outcome is known.
std::optional<std::type_index> LaneKeyStateMachines::FirstRefreshStateFor(std::optional<TouchState> state) {
    if (!state) return std::nullopt;
    switch (*state) {
    case TouchState::BeganInvalid:
        return typeid(IdleKeyState);
    case TouchState::EndExpired:
    case TouchState::EndEffected:
        return typeid(TouchingInvalidKeyState);
    default:
        return std::nullopt;
    }
}

std::optional<std::type_index> LaneKeyStateMachines::SecondRefreshStateFor(std::optional<TouchState> state) {
    if (!state) return std::nullopt;
    switch (*state) {
    case TouchState::BeganInvalid:
        return typeid(IdleKeyState);
    case TouchState::Virgin:
        return typeid(TouchingValidKeyState);
    case TouchState::Effecting:
        return typeid(TouchingLineHitKeyState);
    // RefreshAfterJudge handles Effected itself and returns before consulting this table, so this
    // row answers direct callers only.
    case TouchState::Effected:
        return typeid(TouchingSingleHitKeyState);
    case TouchState::EndExpired:
    case TouchState::EndEffected:
        return typeid(TouchingInvalidKeyState);
    case TouchState::None:
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators; the lane then keeps its look.
    return std::nullopt;
}

void LaneKeyStateMachines::RefreshBeforeJudge(GameDetailKeyType lane, TouchInfo& info) {
    KeyStateMachine* machine = GetCurrentStateMachineFor(lane);
    if (!machine || !info.touch) return;
    if (auto next = FirstRefreshStateFor(info.touch->TouchState)) machine->Enter(*next);
}

void LaneKeyStateMachines::RefreshAfterJudge(GameDetailKeyType lane, TouchInfo& info, const DetectionResult& result) {
    StageTouch* touch = info.touch;
    if (!touch) return;
    KeyStateMachine* machine = GetCurrentStateMachineFor(lane);
    // The struck look is entered once, in the pass that struck the tap. The touch then becomes
    // EndEffected, so if it is still so in the next pass, the first refresh shows
    // TouchingInvalidKeyState.
    if (touch->TouchState == TouchState::Effected) {
        const BaseBeatmapCellModel* struck = result.Cell ? result.Cell->CellModel() : nullptr;
        // The cell's own lane is compared, because a touch may strike a cell of another lane; this
        // lane then keeps its look.
        if (machine && struck && struck->DepartureKeyType() == info.key) machine->Enter<TouchingSingleHitKeyState>();
        touch->RefreshTouchState(TouchState::EndEffected, info.key);
        return;
    }
    // Tested only now because an Effected touch has to move on to EndEffected even when the lane
    // has no machine.
    if (!machine) return;
    if (auto next = SecondRefreshStateFor(touch->TouchState)) machine->Enter(*next);
}

} // namespace Korvo::Game
