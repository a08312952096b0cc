#pragma once
// The stored switches of sound effects ("effect"), background music ("voice") and vibration
// ("shake"): ints, 1 = on, 0 = off; a missing key counts as on. The stored song path ("latest")
// is the music the main list plays.
#include <string>

#include "content/music/SoundType.h"

namespace Korvo::Game {

class SoundSettings {
public:
    static constexpr const char* kLatestKey = "latest";

    // "effect", "voice", "shake"; the empty string for any other value.
    static std::string SettingKeyStr(SettingItem item);
    // True when the key is missing or holds 1.
    static bool IsEnableForType(SettingItem item);
    // Stores the switch (1/0) and saves the settings file.
    static void Store(SettingItem item, bool on);
    // The label stem of the switch's analytics event: "sound_effect", "bgm", "turn_vibrate".
    static std::string EventName(SettingItem item);
};

} // namespace Korvo::Game
