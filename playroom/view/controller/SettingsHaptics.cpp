/*
 * Reads the sound manager's switch afresh on each query; Vibrate does not consult it, so callers
 * ask NeedVibrate first.
 */
#include "playroom/view/controller/SettingsHaptics.h"

#include "content/music/SoundManager.h"
#include "services/BaseUtilities.h"

namespace Korvo::Game {

bool SettingsHaptics::NeedVibrate() const {
    return SoundManager::Instance().needVibrate;
}

void SettingsHaptics::Vibrate(int milliseconds) {
    Korvo::Utility::BaseUtilities::Vibrate(milliseconds);
}

} // namespace Korvo::Game
