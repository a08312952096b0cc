#pragma once
// Where the play room's own texts come from. The localization tables belong to the screens,
// which sit above the play room, so the app installs the look-up when it prepares its scenes;
// without one (the plain play runner, tests) every text keeps the English of the layout.
#include <functional>
#include <string>
#include <string_view>

namespace Korvo::Game::PlayRoom {

class PlayRoomTexts {
public:
    // (key, text to give when the key is missing) -> text.
    using Lookup = std::function<std::string(std::string_view key, std::string_view fallback)>;

    static void SetLookup(Lookup lookup);
    static bool HasLookup();
    static std::string Text(std::string_view key, std::string_view fallback);
};

} // namespace Korvo::Game::PlayRoom
