/*
 * Holds the one look-up shared by the whole process and answers with the fallback while none is
 * set.
 */
#include "playroom/view/hud/PlayRoomTexts.h"

namespace Korvo::Game::PlayRoom {

namespace {
PlayRoomTexts::Lookup& Current() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static PlayRoomTexts::Lookup lookup;
    return lookup;
}
} // namespace

void PlayRoomTexts::SetLookup(Lookup lookup) {
    // Passing an empty function removes the look-up again.
    Current() = std::move(lookup);
}

bool PlayRoomTexts::HasLookup() {
    return static_cast<bool>(Current());
}

std::string PlayRoomTexts::Text(std::string_view key, std::string_view fallback) {
    const Lookup& lookup = Current();
    return lookup ? lookup(key, fallback) : std::string(fallback);
}

} // namespace Korvo::Game::PlayRoom
