#pragma once
// The small value records through which a cell is judged: a grade with its time, a hold
// checkpoint, the state handed to a cell model and the extra facts a cell is built with.
#include <cstdint>
#include <optional>

#include "playroom/rules/EnumExtension.h"
#include "playroom/rules/GameEnums.h"

namespace Korvo::Game {

struct HitResult {
    InnerHitResult innerHitResult = InnerHitResult::None;
    // Playing time in ms at which the judgement was made; 0 for misses given by a state change.
    double timestamp = 0.0;

    static HitResult NoneItem() { return {}; }
    bool IsNone() const { return innerHitResult == InnerHitResult::None; }
    bool IsValidScore() const { return EnumExtension::IsValidScore(innerHitResult); }
    friend bool operator==(const HitResult&, const HitResult&) = default;
};

struct CheckPointHitResult {
    // The absolute time of the checkpoint in ms (not an interval, whatever the name says).
    int32_t checkPointTimeInterval = 0;
    std::optional<Game::HitResult> hitResult;

    bool IsValidResult() const { return hitResult.has_value() && hitResult->IsValidScore(); }
};

struct EffectingInfo {
    EffectingInfoState State = EffectingInfoState::Head;
    std::optional<Game::HitResult> HitResult;                     // the head's grade, with Head
    std::optional<Game::CheckPointHitResult> CheckPointHitResult; // the struck checkpoint, with HoldIntermediate
};

// The only input through which a cell model changes.
struct CellModelState {
    CellModelStateInnerState State = CellModelStateInnerState::Idle;
    std::optional<Game::EffectingInfo> EffectingInfo; // with Effecting
    std::optional<Game::HitResult> HitResult;         // with Effected
};

struct InitUserInfo {
    bool IsLineItem = false;
    // Another tap carries this cell's timestamp.
    bool DualPressure = false;
    std::optional<int32_t> LineItemsCount;
};

} // namespace Korvo::Game
