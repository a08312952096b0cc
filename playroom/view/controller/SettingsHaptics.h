#pragma once
// The play room's vibration: the sound player's vibration switch and the device's vibrator
// (through the API client's device hook, so the desktop's controller rumble or a test's
// recorder takes it).
#include "playroom/view/hud/PlayRoomHudServices.h"

namespace Korvo::Game {

class SettingsHaptics : public PlayRoom::IPlayRoomHaptics {
public:
    bool NeedVibrate() const override;
    void Vibrate(int milliseconds) override;
};

} // namespace Korvo::Game
