#pragma once
// The player's three switches, read once from the stored settings when the manager is made.
// A switch is on unless its stored int is 1; a missing key reads as 0, so on.
//
// The manager reads the store through a small reader so it can be made over any store (the
// settings store at start-up, a map in tests). Nothing in the game writes these keys.
#include <functional>
#include <string>

#include "content/local/ObservableValue.h"

namespace Korvo::Game {

class SettingManager {
public:
    // Reads an int setting: (key, default) -> value.
    using IntReader = std::function<int(const std::string& key, int defaultValue)>;

    static constexpr const char* kBgmOffKey = "key_setting_bgm_off";
    static constexpr const char* kSoundOffKey = "key_setting_sound_off";
    static constexpr const char* kVibrateOffKey = "key_setting_vibrate_off";

    explicit SettingManager(const IntReader& reader);

    // The process-wide manager, made on first use from the reader installed with
    // InstallStoreReader, or else from the process's settings store.
    static SettingManager& Instance();
    static void InstallStoreReader(IntReader reader);

    ObservableValue<bool> isBgmOn;
    ObservableValue<bool> isSoundOn;
    ObservableValue<bool> isVibrateOn;
};

} // namespace Korvo::Game
