/*
 * Ties each switch to its settings key and event label, and reads or writes it as an int in the
 * shared settings store. Reading and writing both ask SettingKeyStr first, so a value without a
 * key reads as off and is not stored.
 */
#include "content/music/SoundSettings.h"

#include "platform/core/SettingsStore.h"

namespace Korvo::Game {

std::string SoundSettings::SettingKeyStr(SettingItem item) {
    switch (item) {
    case SettingItem::Effect:
        return "effect";
    case SettingItem::Voice:
        return "voice";
    case SettingItem::Shake:
        return "shake";
    }
    return {};
}

bool SoundSettings::IsEnableForType(SettingItem item) {
    const std::string key = SettingKeyStr(item);
    if (key.empty()) return false;
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    // Only a stored 1 means on; a stored 2 would count as off.
    return !store.HasKey(key) || store.GetInt(key, 1) == 1;
}

void SoundSettings::Store(SettingItem item, bool on) {
    const std::string key = SettingKeyStr(item);
    if (key.empty()) return;
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    store.SetInt(key, on ? 1 : 0);
    store.Save();
}

std::string SoundSettings::EventName(SettingItem item) {
    switch (item) {
    case SettingItem::Effect:
        return "sound_effect";
    case SettingItem::Voice:
        return "bgm";
    case SettingItem::Shake:
        return "turn_vibrate";
    }
    return {};
}

} // namespace Korvo::Game
