/*
 * Trims the outer blanks, then removes one matching pair of quotes, so '/a b.mp3' in quotes
 * becomes /a b.mp3 while a mismatched quote stays.
 */
#include "screens/MyMusicPathText.h"

namespace Korvo::Game {

std::string TypedMusicPath(std::string_view typed) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = typed.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    typed = typed.substr(first, typed.find_last_not_of(kSpace) - first + 1);
    // The size check keeps a lone quote from counting as both ends of a pair.
    if (typed.size() >= 2 && (typed.front() == '"' || typed.front() == '\'') && typed.back() == typed.front())
        typed = typed.substr(1, typed.size() - 2);
    return std::string(typed);
}

} // namespace Korvo::Game
