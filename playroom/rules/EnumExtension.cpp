/*
 * Turns enumeration values into text. Each ToDescription overload holds a table of names in
 * numeric order and passes it to NameOf, which looks the value up by index and falls back to its
 * number. LiteralValue uses a switch instead and has no numeric fallback.
 */
#include "playroom/rules/EnumExtension.h"

#include <string>

namespace Korvo::Game {
namespace {

// The parameter first is the number that names[0] stands for. N is deduced from the table, so the
// bounds check follows its length.
template <typename E, size_t N>
std::string NameOf(E value, const std::string_view (&names)[N], int first = 0) {
    const auto raw = static_cast<long long>(value);
    const long long index = raw - first;
    if (index >= 0 && index < static_cast<long long>(N)) return std::string(names[index]);
    // The raw value is printed, not the shifted index, so the text matches the enumerator's own
    // number.
    return std::to_string(raw);
}

} // namespace

// A lane value of 7 reads "forth" here but "7" from ToDescription.
std::string_view EnumExtension::LiteralValue(GameDetailKeyType lane) {
    switch (lane) {
    case GameDetailKeyType::First: return "first";
    case GameDetailKeyType::Second: return "second";
    case GameDetailKeyType::Third: return "third";
    default: return "forth";
    }
}

std::string EnumExtension::ToDescription(ActionType v) {
    static constexpr std::string_view n[] = {"Hit", "Hold"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(NodeType v) {
    static constexpr std::string_view n[] = {"Single"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(GameDetailKeyType v) {
    static constexpr std::string_view n[] = {"First", "Second", "Third", "Forth"};
    return NameOf(v, n);
}
// This table starts at 1: value 3 gives index 2, "Good", while 0 gives index -1 and comes out as
// "0".
std::string EnumExtension::ToDescription(InnerHitResult v) {
    static constexpr std::string_view n[] = {"None", "Miss", "Good", "Great", "Perfect"};
    return NameOf(v, n, 1);
}
std::string EnumExtension::ToDescription(CellType v) {
    static constexpr std::string_view n[] = {"SingleHit", "SingleHold"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(GameSpeed v) {
    static constexpr std::string_view n[] = {"x1"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(GameMode v) {
    static constexpr std::string_view n[] = {"free"};
    return NameOf(v, n);
}
// Counted from 1 as well, so 3 is "Hard" and 0 falls back to its number.
std::string EnumExtension::ToDescription(BeatmapDifficulty v) {
    static constexpr std::string_view n[] = {"Easy", "Normal", "Hard"};
    return NameOf(v, n, 1);
}
std::string EnumExtension::ToDescription(CellModelStateInnerState v) {
    static constexpr std::string_view n[] = {"Idle", "Visible", "Miss", "Effecting", "Effected", "Invisible"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(EffectingInfoState v) {
    static constexpr std::string_view n[] = {"Head", "HoldIntermediate"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(TouchState v) {
    static constexpr std::string_view n[] = {"BeganInvalid", "Virgin", "Effecting", "Effected",
                                             "EndExpired",   "EndEffected", "None"};
    return NameOf(v, n);
}
std::string EnumExtension::ToDescription(TouchingPhase v) {
    static constexpr std::string_view n[] = {"Touching", "Ended"};
    return NameOf(v, n);
}

} // namespace Korvo::Game
