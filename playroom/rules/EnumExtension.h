#pragma once
// Small questions asked of the play's enumerations everywhere: is a grade worth points, what a
// lane is called, which side of the stage it is on.
#include <string_view>

#include "playroom/rules/GameEnums.h"

namespace Korvo::Game {

class EnumExtension {
public:
    // A grade that scores: Good, Great or Perfect.
    static constexpr bool IsValidScore(InnerHitResult grade) {
        return grade == InnerHitResult::Good || grade == InnerHitResult::Great || grade == InnerHitResult::Perfect;
    }

    // "first" … "forth"; anything past the third lane reads as the fourth.
    static std::string_view LiteralValue(GameDetailKeyType lane);
    static constexpr bool IsLeft(GameDetailKeyType lane) {
        return lane == GameDetailKeyType::First || lane == GameDetailKeyType::Second;
    }
    static constexpr bool Last(GameDetailKeyType lane) { return lane == GameDetailKeyType::Forth; }

    // The member's description text when it carries exactly one, else its name. None of the play's
    // members carry a description, so these give the names; a value outside the enumeration gives
    // its number, like an unnamed member would.
    static std::string ToDescription(ActionType v);
    static std::string ToDescription(NodeType v);
    static std::string ToDescription(GameDetailKeyType v);
    static std::string ToDescription(InnerHitResult v);
    static std::string ToDescription(CellType v);
    static std::string ToDescription(GameSpeed v);
    static std::string ToDescription(GameMode v);
    static std::string ToDescription(BeatmapDifficulty v);
    static std::string ToDescription(CellModelStateInnerState v);
    static std::string ToDescription(EffectingInfoState v);
    static std::string ToDescription(TouchState v);
    static std::string ToDescription(TouchingPhase v);
};

} // namespace Korvo::Game
